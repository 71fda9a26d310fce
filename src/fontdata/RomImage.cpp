#include "RomImage.h"

#include "Errors.h"
#include "FileIO.h"
#include "Hex.h"
#include "Palette.h"

#include <algorithm>

namespace {

const TRelease kReleaseMK{"4D4B2D31353639", 450622, 452078, "MK"};
const TRelease kReleaseG{"472D3431333220", 449864, 451320, "G"};

// Two upper-case hex digits for each of `count` bytes.
std::string HexText(const std::uint8_t* bytes, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += HexDigit(bytes[i] >> 4);
        text += HexDigit(bytes[i]);
    }
    return text;
}

// The last byte of both sets of `release`, plus one: the least file size
// that holds its fonts.
std::size_t FontsEnd(const TRelease& release)
{
    return std::size_t(release.YellowFontOffset) + std::size_t(FontSetLayout(FontSet::Yellow).Bytes);
}

[[noreturn]] void ThrowTooShort(const TRelease& release, std::size_t size, std::size_t needed)
{
    throw EInputError("The file is recognised as " + ReleaseText(release) + " but is too short to hold its fonts: it has "
                      + std::to_string(size) + " bytes, the fonts end at byte " + std::to_string(needed) + ".");
}

} // namespace

const TRelease& ReleaseMK() { return kReleaseMK; }
const TRelease& ReleaseG() { return kReleaseG; }

const TRelease* FindRelease(std::string_view serialText)
{
    if (serialText == kReleaseMK.Serial)
        return &kReleaseMK;
    if (serialText == kReleaseG.Serial)
        return &kReleaseG;
    return nullptr;
}

std::string SerialBytesText(std::span<const std::uint8_t> serial)
{
    std::string text;
    for (const std::uint8_t b : serial) {
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            text += char(b);
        } else {
            text += "\\x";
            text += HexDigit(b >> 4);
            text += HexDigit(b);
        }
    }
    return text;
}

std::string ReleaseText(const TRelease& release)
{
    std::vector<std::uint8_t> serial;
    for (std::size_t i = 0; i + 1 < release.Serial.size(); i += 2)
        serial.push_back(std::uint8_t(std::stoi(std::string(release.Serial.substr(i, 2)), nullptr, 16)));
    std::string text = SerialBytesText(serial);
    while (text.ends_with(' '))
        text.pop_back();
    return "release " + std::string(release.Name) + ", serial \"" + text + "\"";
}

std::string ReadSerialText(std::span<const std::uint8_t> image)
{
    if (image.size() <= std::size_t(SerialOffset))
        return {};
    return HexText(image.data() + SerialOffset, std::min(image.size() - SerialOffset, std::size_t(SerialLength)));
}

std::string DescribeUnrecognisedImage(std::span<const std::uint8_t> file)
{
    const std::string size = std::to_string(file.size()) + (file.size() == 1 ? " byte" : " bytes");
    if (file.size() <= std::size_t(SerialOffset))
        return size + ", too short to hold a serial";
    const std::size_t held = std::min(file.size() - SerialOffset, std::size_t(SerialLength));
    const std::string hex = HexText(file.data() + SerialOffset, held);
    if (held < std::size_t(SerialLength))
        return size + ", only the serial's first " + std::to_string(held) + (held == 1 ? " byte: " : " bytes: ") + hex;
    std::string text;
    for (std::size_t i = 0; i < held; ++i) {
        const std::uint8_t b = file[SerialOffset + i];
        if (b < 0x20 || b > 0x7E)
            return size + ", serial " + hex;
        text += char(b);
    }
    return size + ", serial " + hex + " (\"" + text + "\")";
}

void DecodeFontSet(const std::uint8_t* bytes, TBitmap32& bitmap)
{
    const std::size_t pixels = std::size_t(bitmap.Width()) * std::size_t(bitmap.Height());
    TColor32* out = bitmap.Bits();
    for (std::size_t k = 0; k < pixels / 2; ++k) {
        out[2 * k] = GetColor(bytes[k] >> 4);
        out[2 * k + 1] = GetColor(bytes[k] & 15);
    }
}

TLoadResult LoadFontFromImage(TFontData& data, std::span<const std::uint8_t> file)
{
    return LoadFontFromImage(data, TRomBytes(file));
}

TLoadResult LoadFontFromImage(TFontData& data, TRomBytes file)
{
    // The whole new state is made in `next` and takes `data`'s place only
    // once the file is recognised and holds its fonts.
    TFontData next;
    TRomBytes image = std::move(file);
    // A plain image whose serial is known is taken as plain, whatever its
    // first bytes; only a file refused as plain may be a copier's dump.
    const TRelease* release = FindRelease(ReadSerialText(image));
    if (!release && HasInterleavedShape(image)) {
        TRomBytes plain = Deinterleave(image);
        release = FindRelease(ReadSerialText(plain));
        if (release) {
            next.layout_ = TRomLayout::Interleaved;
            next.copierHeader_.assign(image.begin(), image.begin() + std::ptrdiff_t(CopierHeaderSize));
            image = std::move(plain);
        }
    }
    if (!release)
        return {TLoadOutcome::WrongRom, ReadSerialText(image), DescribeUnrecognisedImage(image)};

    if (image.size() < FontsEnd(*release))
        ThrowTooShort(*release, image.size(), FontsEnd(*release));

    next.release_ = release;
    for (FontSet set : AllFontSets)
        DecodeFontSet(image.data() + release->FontOffset(set), next.FontBitmap(set));
    next.opened_ = std::move(image);
    data = std::move(next);
    return {TLoadOutcome::Loaded, {}, {}};
}

TLoadResult LoadFont(TFontData& data, const QString& ROMFile)
{
    return LoadFontFromImage(data, ReadWholeImageFile(ROMFile, MaxRomFileSize));
}

TLoadResult ReadFontSets(TFontData& data, const QString& ROMFile)
{
    QFile file;
    const std::int64_t size = OpenForReading(file, ROMFile, MaxRomFileSize);
    std::uint8_t serial[SerialLength];
    const std::size_t serialBytes = std::size_t(std::clamp<std::int64_t>(size - SerialOffset, 0, SerialLength));
    ReadAt(file, SerialOffset, serial, serialBytes);
    const TRelease* release = FindRelease(HexText(serial, serialBytes));
    if (!release) {
        // Maybe a copier's dump, whose sets are spread over its blocks.
        file.close();
        return LoadFont(data, ROMFile);
    }
    if (std::size_t(size) < FontsEnd(*release))
        ThrowTooShort(*release, std::size_t(size), FontsEnd(*release));

    // Both areas are read before anything changes.
    std::vector<std::uint8_t> areas[2];
    for (FontSet set : AllFontSets) {
        std::vector<std::uint8_t>& area = areas[int(set)];
        area.resize(std::size_t(FontSetLayout(set).Bytes));
        ReadAt(file, release->FontOffset(set), area.data(), area.size());
    }
    TFontData next;
    next.release_ = release;
    for (FontSet set : AllFontSets)
        DecodeFontSet(areas[int(set)].data(), next.FontBitmap(set));
    data = std::move(next);
    return {TLoadOutcome::Loaded, {}, {}};
}

void AppendUncodedPixels(FontSet set, const TBitmap32& bitmap, std::vector<TUncodedPixel>& found)
{
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (!GetColorHEX(bitmap.Pixel(x, y)))
                found.push_back({set, x, y, bitmap.Pixel(x, y)});
}

std::vector<TUncodedPixel> FindUncodedPixels(const TFontData& data)
{
    std::vector<TUncodedPixel> found;
    for (FontSet set : AllFontSets)
        AppendUncodedPixels(set, data.FontBitmap(set), found);
    return found;
}

namespace {

// "Cannot save: font set Main, column 10, row 2 (font columns count from 0)
// has the colour #030303, which is not in the palette." When neither pixel
// of the byte has a code, the conversion error of the byte's two missing
// digits comes first, "'$' is not a valid integer value", and this text
// follows on the next line.
std::string UncodedPixelText(const TUncodedPixel& p, bool pairWithoutCode)
{
    std::string text = pairWithoutCode ? "'$' is not a valid integer value\n" : "";
    return text + "Cannot save: " + PixelPlaceText(p) + " (font columns count from 0) has the colour "
           + ColorHex(p.Color) + ", which is not in the palette.";
}

// Throws EInternalError unless `data` holds a recognised load's image, with
// both sets inside it.
void CheckEncodable(const TFontData& data)
{
    bool holdsSets = data.Loaded();
    for (FontSet set : AllFontSets)
        holdsSets = holdsSets && data.FontOffset(set) > 0
                    && std::size_t(data.FontOffset(set)) + std::size_t(FontSetLayout(set).Bytes) <= data.RomImage().size();
    if (!holdsSets)
        throw EInternalError("Cannot save: no recognised ROM image is open (internal error).");
}

} // namespace

std::string PixelPlaceText(const TUncodedPixel& p)
{
    return std::string("font set ") + FontSetLayout(p.Set).Name + ", column " + std::to_string(p.Column) + ", row "
           + std::to_string(p.Row);
}

EUncodedPixel::EUncodedPixel(const TUncodedPixel& pixel, bool pairWithoutCode)
    : EInputError(UncodedPixelText(pixel, pairWithoutCode)), Pixel(pixel)
{
}

EUncodedPixel::EUncodedPixel(const EUncodedPixel& refusal, const std::string& line)
    : EInputError(std::string(refusal.what()) + "\n" + line), Pixel(refusal.Pixel)
{
}

void EncodeFontSets(TFontData& data)
{
    CheckEncodable(data);
    TRomBytes image = data.RomImage();
    for (FontSet set : AllFontSets) {
        const TBitmap32& bmp = data.FontBitmap(set);
        const std::size_t offset = std::size_t(data.FontOffset(set));
        const std::size_t bytes = std::size_t(FontSetLayout(set).Bytes);
        const TColor32* px = bmp.Bits();
        for (std::size_t k = 0; k < bytes; ++k) {
            const auto left = GetColorHEX(px[2 * k]);
            const auto right = GetColorHEX(px[2 * k + 1]);
            if (!left || !right) {
                const std::size_t p = left ? 2 * k + 1 : 2 * k;
                const TUncodedPixel pixel{set, int(p % std::size_t(bmp.Width())), int(p / std::size_t(bmp.Width())), px[p]};
                throw EUncodedPixel(pixel, !left && !right);
            }
            image[offset + k] = std::uint8_t((*left << 4) | *right);
        }
    }
    // A checksum that did not match at open is not ours to mend: the file may
    // come from a hack that does not use it.
    if (data.ChecksumValidAtOpen() && HasHeaderChecksum(image))
        StoreHeaderChecksum(image);
    data.SetWorkingImage(std::move(image));
}

std::vector<std::uint8_t> RomFileBytes(const TFontData& data)
{
    if (data.Layout() == TRomLayout::Interleaved)
        return Interleave(data.CopierHeader(), data.RomImage());
    return {data.RomImage().begin(), data.RomImage().end()};
}

void WriteFont(TFontData& data, const QString& ROMFile)
{
    EncodeFontSets(data);
    const std::vector<std::uint8_t> bytes = RomFileBytes(data);
    WriteWholeFile(ROMFile, bytes.data(), bytes.size());
}
