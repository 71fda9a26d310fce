#include "ExchangeCore.h"

#include "GifReader.h"

#include "fontdata/Errors.h"
#include "fontdata/FileIO.h"
#include "fontdata/FontSet.h"

#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

void ThrowStreamReadError()
{
    throw EFileError("Stream read error");
}

void CheckPictureSize(std::int64_t width, std::int64_t height)
{
    if (width * height > MaxPicturePixels)
        throw EInputError("The picture is " + std::to_string(width) + " x " + std::to_string(height)
                          + " pixels, more than the " + std::to_string(MaxPicturePixels)
                          + " pixels (64 megapixels) this editor reads.");
}

void ThrowBitmapNotValid()
{
    throw EInputError("Bitmap image is not valid");
}

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t BmpHeaderSize = FileHeaderSize + InfoHeaderSize;  // 54

// BMP fields are little-endian; `at` is a byte offset into the file, which
// the callers have checked holds the field.
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return qFromLittleEndian<quint16>(b.data() + at);
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return qFromLittleEndian<quint32>(b.data() + at);
}

std::int32_t I32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return qFromLittleEndian<qint32>(b.data() + at);
}

// The uncompressed 32-bit BMP: all four bytes of every pixel kept. The
// caller has checked the signature, planes, bits and compression.
TBitmap32 ReadDirectBmp(const std::vector<std::uint8_t>& bytes)
{
    const std::uint32_t pixelOffset = U32(bytes, 10);
    const std::uint32_t infoSize = U32(bytes, 14);
    const std::int32_t width = I32(bytes, 18);
    const std::int32_t heightField = I32(bytes, 22);

    if (width <= 0 || heightField == 0 || heightField == INT_MIN)
        ThrowBitmapNotValid();
    // Pixel data that would begin inside the headers.
    if (std::uint64_t(pixelOffset) < std::uint64_t(FileHeaderSize) + infoSize)
        ThrowBitmapNotValid();

    const std::int64_t height = heightField < 0 ? -std::int64_t(heightField) : std::int64_t(heightField);
    CheckPictureSize(width, height);

    const std::uint64_t pixelBytes = std::uint64_t(width) * std::uint64_t(height) * 4;
    if (std::uint64_t(pixelOffset) > bytes.size() || bytes.size() - pixelOffset < pixelBytes)
        ThrowStreamReadError();

    TBitmap32 picture(width, int(height));
    const std::uint8_t* src = bytes.data() + pixelOffset;
    for (int row = 0; row < int(height); ++row) {
        // A positive height stores the bottom row first.
        TColor32* out = picture.ScanLine(heightField > 0 ? int(height) - 1 - row : row);
        for (int x = 0; x < width; ++x, src += 4)
            out[x] = Color32(src[2], src[1], src[0], src[3]);
    }
    return picture;
}

// A "BM" file for the general decoder (Qt's bmp reader) whose pixels are
// stored uncompressed must hold every row its header promises, as the direct
// path requires: Qt would read what is there and leave the rest of the
// picture unset. Compressed files, and headers Qt rejects anyway, are left
// to the decoder.
void CheckUncompressedBmpLength(const std::vector<std::uint8_t>& bytes)
{
    const std::uint32_t pixelOffset = U32(bytes, 10);
    const std::uint32_t infoSize = U32(bytes, 14);
    std::int64_t width, height;
    std::uint16_t bits;
    if (infoSize == 12) {  // the old core header: 16-bit sizes, never compressed
        width = U16(bytes, 18);
        height = U16(bytes, 20);
        bits = U16(bytes, 24);
    } else if (infoSize >= InfoHeaderSize) {
        const std::uint32_t compression = U32(bytes, 30);
        if (compression != 0 && compression != 3 && compression != 6)  // RGB, (alpha) bit fields
            return;
        width = I32(bytes, 18);
        height = I32(bytes, 22);
        height = height < 0 ? -height : height;
        bits = U16(bytes, 28);
    } else {
        return;
    }
    if (width <= 0 || height <= 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return;
    CheckPictureSize(width, height);

    const std::uint64_t rowBytes = (std::uint64_t(width) * bits + 31) / 32 * 4;
    const std::uint64_t start = std::max<std::uint64_t>(pixelOffset, FileHeaderSize + std::uint64_t(infoSize));
    if (start > bytes.size() || bytes.size() - start < rowBytes * std::uint64_t(height))
        ThrowStreamReadError();
}

// The Qt format of a picture extension, or empty when neither the decoder
// nor our own readers take it.
QByteArray FormatOfExtension(const QString& extension, const TGeneralDecoder& decoder)
{
    static const struct {
        const char* Extension;
        const char* Format;
    } known[] = {
        {"tiff", "tiff"}, {"tif", "tiff"}, {"ico", "ico"}, {"png", "png"},
        {"jpeg", "jpeg"}, {"jpg", "jpeg"}, {"bmp", "bmp"},  // "gif": ReadGif (giflib)
        // Metafiles ("wmf", "emf") have no Qt reader: they count as unknown.
    };
    for (const auto& k : known)
        if (extension == QLatin1String(k.Extension)) {
            const QByteArray format(k.Format);
            return decoder.ReadsFormat(format) ? format : QByteArray();
        }
    return {};
}

} // namespace

TBitmap32 BuildExchangePicture(const TBitmap32& mainFont, const TBitmap32& yellowFont)
{
    TBitmap32 picture(ExchangeWidth, ExchangeHeight);
    picture.Clear(Color32(0, 0, 0, 255));
    mainFont.DrawTo(picture, 0, 0);
    yellowFont.DrawTo(picture, 0, FontHeight);
    return picture;
}

std::vector<std::uint8_t> EncodeBmp32(const TBitmap32& picture)
{
    const std::uint64_t imageSize = std::uint64_t(picture.Width()) * std::uint64_t(picture.Height()) * 4;
    const std::uint64_t fileSize = BmpHeaderSize + imageSize;
    if (fileSize > UINT32_MAX)
        throw EInputError("The picture is too large for a BMP file.");

    std::vector<std::uint8_t> out(static_cast<std::size_t>(fileSize), 0);
    std::uint8_t* h = out.data();
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian<quint32>(std::uint32_t(fileSize), h + 2);
    qToLittleEndian<quint32>(std::uint32_t(BmpHeaderSize), h + 10);
    qToLittleEndian<quint32>(std::uint32_t(InfoHeaderSize), h + 14);
    qToLittleEndian<quint32>(std::uint32_t(picture.Width()), h + 18);
    qToLittleEndian<quint32>(std::uint32_t(-std::int64_t(picture.Height())), h + 22);  // top row first
    qToLittleEndian<quint16>(1, h + 26);
    qToLittleEndian<quint16>(32, h + 28);
    qToLittleEndian<quint32>(std::uint32_t(imageSize), h + 34);
    // Compression, resolutions and colour counts stay 0.

    std::uint8_t* p = out.data() + BmpHeaderSize;
    for (int y = 0; y < picture.Height(); ++y) {
        const TColor32* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, p += 4) {
            p[0] = BlueOf(row[x]);
            p[1] = GreenOf(row[x]);
            p[2] = RedOf(row[x]);
            p[3] = AlphaOf(row[x]);
        }
    }
    return out;
}

void ExportBMP(const TBitmap32& mainFont, const TBitmap32& yellowFont, const QString& fileName)
{
    const std::vector<std::uint8_t> bytes = EncodeBmp32(BuildExchangePicture(mainFont, yellowFont));
    WriteWholeFile(fileName, bytes.data(), bytes.size());
}

TBitmap32 ReadPicture(const std::vector<std::uint8_t>& bytes, const QString& extension, const TGeneralDecoder& decoder)
{
    if (bytes.size() < BmpHeaderSize)
        ThrowStreamReadError();

    if (bytes[0] == 'B' && bytes[1] == 'M') {
        const bool direct = U32(bytes, 14) >= InfoHeaderSize && U16(bytes, 26) == 1 && U16(bytes, 28) == 32
                            && U32(bytes, 30) == 0;
        if (direct)
            return ReadDirectBmp(bytes);
        CheckUncompressedBmpLength(bytes);
        return decoder.Decode(bytes, QByteArrayLiteral("bmp"));
    }

    const QString ext = extension.toLower();
    if (ext == QLatin1String("gif"))
        return ReadGif(bytes);
    const QByteArray format = FormatOfExtension(ext, decoder);
    if (format.isEmpty())
        throw EInputError("Unknown picture file extension (." + ext.toStdString() + ")");
    return decoder.Decode(bytes, format);
}

TBitmap32 LoadPictureFile(const QString& fileName, const TGeneralDecoder& decoder)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(fileName, MaxPictureFileSize);
    return ReadPicture(bytes, LowerSuffix(fileName), decoder);
}

void CopyPictureIntoFontSets(const TBitmap32& picture, TBitmap32& mainFont, TBitmap32& yellowFont)
{
    // Same-size copies: a smaller picture cuts the source rectangle and the
    // destination with it, so pixels it does not reach keep their value.
    const int yellowWidth = FontSetLayout(FontSet::Yellow).Width;
    // Main: picture columns 0-391 of rows 0-6.
    picture.DrawTo(mainFont, TRect{0, 0, ExchangeWidth, FontHeight}, TRect{0, 0, ExchangeWidth, FontHeight});
    // Yellow: picture columns 0-367 of rows 7-13 into its rows 0-6.
    picture.DrawTo(yellowFont, TRect{0, 0, yellowWidth, FontHeight},
                   TRect{0, FontHeight, yellowWidth, 2 * FontHeight});
}

namespace {

// "column 4" or "columns 0-9"; "row 7" or "rows 7-13".
std::string Span(const char* one, int first, int last)
{
    const std::string name(one);
    if (first == last)
        return name + " " + std::to_string(first);
    return name + "s " + std::to_string(first) + "-" + std::to_string(last);
}

} // namespace

std::string PictureUseText(int width, int height)
{
    if (width == ExchangeWidth && height == ExchangeHeight)
        return {};
    const int mainColumns = std::min(width, FontSetLayout(FontSet::Main).Width);
    const int mainRows = std::min(height, FontHeight);
    const int yellowColumns = std::min(width, FontSetLayout(FontSet::Yellow).Width);
    const int yellowRows = std::clamp(height - FontHeight, 0, FontHeight);
    std::string text = "The picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, not "
                       + std::to_string(ExchangeWidth) + " x " + std::to_string(ExchangeHeight) + ". Main took its "
                       + Span("column", 0, mainColumns - 1) + " of " + Span("row", 0, mainRows - 1);
    if (yellowRows > 0)
        text += "; Yellow took its " + Span("column", 0, yellowColumns - 1) + " of "
                + Span("row", FontHeight, FontHeight + yellowRows - 1) + ".";
    else
        text += "; Yellow took nothing, as the picture has no row " + std::to_string(FontHeight) + ".";
    if (width < ExchangeWidth || height < ExchangeHeight)
        text += " Font pixels the picture does not reach keep their colours.";
    if (width > ExchangeWidth || height > ExchangeHeight)
        text += " What lies right of column " + std::to_string(ExchangeWidth - 1) + " or below row "
                + std::to_string(ExchangeHeight - 1) + " was left out.";
    return text;
}
