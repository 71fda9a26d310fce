// The exported file, export and import round trips, the import
// cut rules, pictures through Qt's readers, and refused pictures.
#include "LittleEndian.h"
#include "exchange/Exchange.h"

#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the editor's import does with a picture file: read it whole (a
// failure changes nothing), then copy its blocks into both sets.
void ImportPicture(const QString& fileName, TBitmap32& mainFont, TBitmap32& yellowFont)
{
    const TBitmap32 picture = LoadPictureFile(fileName);
    CopyPictureIntoFontSets(picture, mainFont, yellowFont);
}

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}

// "BM", the file header and an information header of `infoSize` bytes; the
// pixel offset defaults to right after the headers.
Bytes BmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bits = 32, std::uint32_t infoSize = 40,
                std::uint32_t offset = 0, std::uint32_t compression = 0)
{
    Bytes h(14 + infoSize, 0);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h, 10, offset ? offset : 14 + infoSize);
    Put32(h, 14, infoSize);
    Put32(h, 18, std::uint32_t(width));
    Put32(h, 22, std::uint32_t(height));
    Put16(h, 26, 1);
    Put16(h, 28, bits);
    Put32(h, 30, compression);
    return h;
}

// The picture's pixels as B, G, R, A rows, top row first or bottom row first.
Bytes PixelRows32(const TBitmap32& picture, bool bottomUp)
{
    Bytes out;
    for (int r = 0; r < picture.Height(); ++r) {
        const int y = bottomUp ? picture.Height() - 1 - r : r;
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor32 c = picture.Pixel(x, y);
            out.insert(out.end(), {BlueOf(c), GreenOf(c), RedOf(c), AlphaOf(c)});
        }
    }
    return out;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t n)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void AppendPngChunk(Bytes& png, const char* type, const Bytes& data)
{
    const std::uint32_t n = std::uint32_t(data.size());
    png.insert(png.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
    Bytes body(type, type + 4);
    Append(body, data);
    const std::uint32_t crc = Crc32(body.data(), body.size());
    Append(png, body);
    png.insert(png.end(), {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)});
}

// A PNG signature, an IHDR for an 8-bit RGBA picture of the given size, an
// IDAT of junk (the header reader stops at the first IDAT) and IEND.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr = {std::uint8_t(width >> 24),  std::uint8_t(width >> 16),  std::uint8_t(width >> 8),  std::uint8_t(width),
                  std::uint8_t(height >> 24), std::uint8_t(height >> 16), std::uint8_t(height >> 8), std::uint8_t(height),
                  8, 6, 0, 0, 0};
    AppendPngChunk(png, "IHDR", ihdr);
    AppendPngChunk(png, "IDAT", Bytes(16, 0x5A));
    AppendPngChunk(png, "IEND", {});
    return png;
}

// Every pixel a random 32-bit value: odd alphas, alpha 0 and colours
// outside the palette included.
void FillRandom(TBitmap32& bitmap, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.SetPixel(x, y, TColor32(rng()));
}

TColor32 PatternColor(int x, int y)
{
    return Palette[std::size_t((x * 3 + y * 7) % int(Palette.size()))].Color;
}

TFontData LoadedFonts(std::uint32_t seed)
{
    TFontData data;
    if (LoadFontFromImage(data, MakeRom(ReleaseMK(), DefaultRomSize, seed)).Outcome != TLoadOutcome::Loaded)
        ADD_FAILURE() << "the generated ROM was not recognised";
    return data;
}

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    std::string StdPath(const QString& name) const { return Path(name).toStdString(); }

    QTemporaryDir dir_;
};

// ---------------------------------------------------------------- export

TEST_F(ExchangeTest, ExportedFileHasTheFixedHeaderAndLength)
{
    const TFontData fonts = LoadedFonts(1);
    ExportBMP(fonts.FontBitmap(FontSet::Main), fonts.FontBitmap(FontSet::Yellow), Path("out.bmp"));
    const Bytes file = ReadBytes(StdPath("out.bmp"));

    Bytes expected = {0x42, 0x4D, 0xF6, 0x55, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00,
                      0x00, 0x28, 0x00, 0x00, 0x00, 0x88, 0x01, 0x00, 0x00, 0xF2, 0xFF, 0xFF, 0xFF,
                      0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x55, 0x00, 0x00};
    expected.resize(54, 0x00);  // then sixteen 00
    ASSERT_EQ(file.size(), 22006u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), expected);
    EXPECT_EQ(EncodeBmp32(BuildExchangePicture(fonts.FontBitmap(FontSet::Main), fonts.FontBitmap(FontSet::Yellow))), file);
}

TEST_F(ExchangeTest, ExportedPixelsAreBlueGreenRedAlphaTopRowFirst)
{
    TFontData fonts = LoadedFonts(2);
    fonts.FontBitmap(FontSet::Main).SetPixel(5, 3, GetColor(0));
    fonts.FontBitmap(FontSet::Yellow).SetPixel(367, 6, GetColor(0));
    fonts.FontBitmap(FontSet::Main).SetPixel(391, 0, Color32(0x11, 0x22, 0x33, 0x45));
    ExportBMP(fonts.FontBitmap(FontSet::Main), fonts.FontBitmap(FontSet::Yellow), Path("out.bmp"));
    const Bytes file = ReadBytes(StdPath("out.bmp"));
    ASSERT_EQ(file.size(), 22006u);

    auto pixelAt = [&](int x, int y) {
        const std::size_t at = 54 + (std::size_t(y) * 392 + std::size_t(x)) * 4;
        return Bytes(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + 4));
    };
    const Bytes black = {0x00, 0x00, 0x00, 0xFF};
    for (int y = 7; y < 14; ++y)
        for (int x = 368; x < 392; ++x)
            ASSERT_EQ(pixelAt(x, y), black) << "black block at " << x << "," << y;

    const struct {
        int X, Y;
        Bytes Expected;
    } cases[] = {
        {5, 3, {0xFF, 0x00, 0x00, 0xFF}},    // code 0 in Main
        {367, 13, {0xFF, 0x00, 0x00, 0xFF}}, // code 0 in Yellow row 6
        {391, 0, {0x33, 0x22, 0x11, 0x45}},  // any colour, odd alpha kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixelAt(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
}

TEST_F(ExchangeTest, FailedExportThrowsCannotCreateFile)
{
    const TFontData fonts = LoadedFonts(3);
    try {
        ExportBMP(fonts.FontBitmap(FontSet::Main), fonts.FontBitmap(FontSet::Yellow), Path("missing-folder/out.bmp"));
        FAIL() << "no exception";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"", 0), 0u) << e.what();
    }
}

// ---------------------------------------------------------------- import

TEST_F(ExchangeTest, ExportThenImportKeepsEveryByte)
{
    TFontData fonts = LoadedFonts(4);
    FillRandom(fonts.FontBitmap(FontSet::Main), 40);
    FillRandom(fonts.FontBitmap(FontSet::Yellow), 41);
    fonts.FontBitmap(FontSet::Main).SetPixel(0, 0, Color32(1, 2, 3, 0));
    fonts.FontBitmap(FontSet::Main).SetPixel(1, 0, Color32(1, 2, 3, 1));
    fonts.FontBitmap(FontSet::Yellow).SetPixel(367, 6, Color32(200, 100, 50, 127));
    const TBitmap32 main = fonts.FontBitmap(FontSet::Main);
    const TBitmap32 yellow = fonts.FontBitmap(FontSet::Yellow);
    ExportBMP(main, yellow, Path("round.bmp"));

    fonts.FontBitmap(FontSet::Main).Clear(0);
    fonts.FontBitmap(FontSet::Yellow).Clear(0);
    ImportPicture(Path("round.bmp"), fonts.FontBitmap(FontSet::Main), fonts.FontBitmap(FontSet::Yellow));
    EXPECT_EQ(fonts.FontBitmap(FontSet::Main), main);
    EXPECT_EQ(fonts.FontBitmap(FontSet::Yellow), yellow);
}

TEST_F(ExchangeTest, ImportCutsToWhatThePictureHolds)
{
    const struct {
        int W, H;
        int MainCols, MainRows;      // block of Main replaced from (0, 0)
        int YellowCols, YellowRows;  // block of Yellow replaced from (0, 0)
    } cases[] = {
        {392, 7, 392, 7, 0, 0},
        {392, 10, 392, 7, 368, 3},
        {100, 14, 100, 7, 100, 7},
        {500, 20, 392, 7, 368, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        TBitmap32 picture(c.W, c.H);
        FillRandom(picture, std::uint32_t(c.W * 100 + c.H));
        const Bytes file = EncodeBmp32(picture);
        WriteBytes(StdPath("cut.bmp"), file);

        TFontData fonts = LoadedFonts(5);
        const TBitmap32 oldMain = fonts.FontBitmap(FontSet::Main);
        const TBitmap32 oldYellow = fonts.FontBitmap(FontSet::Yellow);
        ImportPicture(Path("cut.bmp"), fonts.FontBitmap(FontSet::Main), fonts.FontBitmap(FontSet::Yellow));

        int replaced = 0;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 392; ++x) {
                const bool taken = x < c.MainCols && y < c.MainRows;
                ASSERT_EQ(fonts.FontBitmap(FontSet::Main).Pixel(x, y), taken ? picture.Pixel(x, y) : oldMain.Pixel(x, y))
                    << "Main " << x << "," << y;
                replaced += taken;
            }
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 368; ++x) {
                const bool taken = x < c.YellowCols && y < c.YellowRows;
                ASSERT_EQ(fonts.FontBitmap(FontSet::Yellow).Pixel(x, y), taken ? picture.Pixel(x, y + 7) : oldYellow.Pixel(x, y))
                    << "Yellow " << x << "," << y;
            }
        EXPECT_EQ(replaced, c.MainCols * c.MainRows);
    }
}

// A 32-bit BMP with a BITMAPV4/V5 header, or a gap before the pixels, is
// read from the offset the file header gives, keeping alpha and the
// height's sign.
TEST_F(ExchangeTest, DirectPathReadsPixelsFromTheHeaderOffset)
{
    const struct {
        std::uint32_t InfoSize;
        std::uint32_t Gap;  // junk bytes between the headers and the pixels
        bool BottomUp;
    } cases[] = {
        {108, 0, false},
        {124, 0, false},
        {124, 12, true},
        {40, 20, true},
    };
    TBitmap32 picture(392, 14);
    FillRandom(picture, 6);
    for (const auto& c : cases) {
        SCOPED_TRACE("info header " + std::to_string(c.InfoSize) + ", gap " + std::to_string(c.Gap));
        Bytes file = BmpHeader(392, c.BottomUp ? 14 : -14, 32, c.InfoSize, 14 + c.InfoSize + c.Gap);
        file.resize(file.size() + c.Gap, 0xA5);
        Append(file, PixelRows32(picture, c.BottomUp));
        WriteBytes(StdPath("v5.bmp"), file);

        EXPECT_EQ(LoadPictureFile(Path("v5.bmp")), picture);
    }
}

// Pictures of palette colours through Qt's readers: alpha 255, exact
// colours, and the fonts then encode into the ROM.
TEST_F(ExchangeTest, PaletteColorPicturesImportOpaqueAndEncode)
{
    constexpr int W = 393, H = 14;  // 393 * 3 bytes needs row padding in a 24-bit BMP

    auto write24BitBmp = [](const std::string& path) {
        const int rowBytes = (W * 3 + 3) / 4 * 4;
        Bytes file = BmpHeader(W, H, 24);  // positive height: bottom row first
        Put32(file, 34, std::uint32_t(rowBytes * H));
        for (int r = 0; r < H; ++r) {
            const int y = H - 1 - r;
            Bytes row(std::size_t(rowBytes), 0);
            for (int x = 0; x < W; ++x) {
                const TColor32 c = PatternColor(x, y);
                row[std::size_t(x * 3)] = BlueOf(c);
                row[std::size_t(x * 3 + 1)] = GreenOf(c);
                row[std::size_t(x * 3 + 2)] = RedOf(c);
            }
            Append(file, row);
        }
        Put32(file, 2, std::uint32_t(file.size()));
        WriteBytes(path, file);
    };
    auto writePng = [](const std::string& path) {
        QImage image(W, H, QImage::Format_RGB888);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                image.setPixel(x, y, PatternColor(x, y));
        ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    };

    const struct {
        const char* FileName;
        std::function<void(const std::string&)> Write;
    } cases[] = {
        {"palette24.bmp", write24BitBmp},
        {"palette.png", writePng},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FileName);
        c.Write(StdPath(c.FileName));

        TFontData fonts = LoadedFonts(7);
        FillRandom(fonts.FontBitmap(FontSet::Main), 70);  // nothing of this may survive
        FillRandom(fonts.FontBitmap(FontSet::Yellow), 71);
        ImportPicture(Path(c.FileName), fonts.FontBitmap(FontSet::Main), fonts.FontBitmap(FontSet::Yellow));
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 392; ++x)
                ASSERT_EQ(fonts.FontBitmap(FontSet::Main).Pixel(x, y), PatternColor(x, y)) << "Main " << x << "," << y;
            for (int x = 0; x < 368; ++x)
                ASSERT_EQ(fonts.FontBitmap(FontSet::Yellow).Pixel(x, y), PatternColor(x, y + 7)) << "Yellow " << x << "," << y;
        }

        ASSERT_NO_THROW(EncodeFontSets(fonts));
        TFontData reread;
        ASSERT_EQ(LoadFontFromImage(reread, fonts.RomImage()).Outcome, TLoadOutcome::Loaded);
        EXPECT_EQ(reread.FontBitmap(FontSet::Main), fonts.FontBitmap(FontSet::Main));
        EXPECT_EQ(reread.FontBitmap(FontSet::Yellow), fonts.FontBitmap(FontSet::Yellow));
    }
}

// ---------------------------------------------------------------- refused pictures

enum class TErrorKind { File, Input };

Bytes ValidExport()
{
    TBitmap32 picture(392, 14);
    FillRandom(picture, 8);
    return EncodeBmp32(picture);
}

Bytes WithTinyPixels(Bytes header)
{
    header.resize(header.size() + 16, 0x77);
    return header;
}

Bytes WithPixelBytes(Bytes header, std::size_t count)
{
    header.resize(header.size() + count, 0x66);
    return header;
}

// A GIF file of one image. Indices are the image's colour numbers row by
// row, top row first.
struct TGif {
    int Width = 0, Height = 0;  // the screen
    std::vector<TColor32> GlobalTable;  // a power of two entries, or none
    int Background = 0;
    int Transparent = -1;
    int Left = 0, Top = 0, ImageWidth = 0, ImageHeight = 0;
    std::vector<TColor32> LocalTable;
    // The rows in the order the file stores them: empty for top to bottom;
    // an interlaced image lists them as worked out by hand, so that the
    // reader's interlace order is checked against an order not computed the
    // same way.
    std::vector<int> InterlacedRows;
    std::vector<std::uint8_t> Indices;
};

int AppendGifBytes(GifFileType* gif, const GifByteType* data, int count)
{
    auto& out = *static_cast<Bytes*>(gif->UserData);
    out.insert(out.end(), data, data + count);
    return count;
}

// A colour table for giflib's encoder; null for none. The encoder takes the
// LZW code size from the table's bit depth (2 at least).
ColorMapObject* GifMap(const std::vector<TColor32>& table)
{
    if (table.empty())
        return nullptr;
    std::vector<GifColorType> colors;
    for (const TColor32 c : table)
        colors.push_back({RedOf(c), GreenOf(c), BlueOf(c)});
    return GifMakeMapObject(int(colors.size()), colors.data());
}

// The file giflib's encoder writes for `g`.
Bytes GifFile(const TGif& g)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    if (!gif)
        return {};
    ColorMapObject* global = GifMap(g.GlobalTable);
    ColorMapObject* local = GifMap(g.LocalTable);
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, g.Width, g.Height, 8, g.Background, global) == GIF_OK;
    if (ok && g.Transparent >= 0) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, g.Transparent};
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK;
    }
    const bool interlaced = !g.InterlacedRows.empty();
    ok = ok && EGifPutImageDesc(gif, g.Left, g.Top, g.ImageWidth, g.ImageHeight, interlaced, local) == GIF_OK;
    std::vector<int> rows = g.InterlacedRows;
    if (!interlaced)
        for (int y = 0; y < g.ImageHeight; ++y)
            rows.push_back(y);
    EXPECT_EQ(rows.size(), std::size_t(g.ImageHeight));
    std::vector<GifPixelType> line(std::size_t(g.ImageWidth));
    for (const int y : rows) {
        std::copy_n(g.Indices.begin() + std::ptrdiff_t(y) * g.ImageWidth, g.ImageWidth, line.begin());
        ok = ok && EGifPutLine(gif, line.data(), g.ImageWidth) == GIF_OK;
    }
    EXPECT_TRUE(ok) << GifErrorString(gif->Error);
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    EXPECT_TRUE(ok) << GifErrorString(error);
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    // The picture reader wants 54 bytes at least; bytes after the trailer
    // are ignored by GIF readers.
    out.resize(std::max<std::size_t>(out.size(), 64), 0);
    return out;
}

// A 4 x 4 GIF image of 4 colours whose data is the given 3-bit codes (4 is
// the clear code, 5 the end code). Written by hand: the damaged code streams
// these cases need are ones no encoder writes.
Bytes GifWithCodes(const std::vector<int>& codes)
{
    Bytes out = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x81, 0, 0};
    out.resize(out.size() + 12, 0x40);
    out.insert(out.end(), {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 2});
    Bytes data;
    std::uint32_t acc = 0;
    int bits = 0;
    for (const int code : codes) {
        acc |= std::uint32_t(code) << bits;
        for (bits += 3; bits >= 8; bits -= 8, acc >>= 8)
            data.push_back(std::uint8_t(acc));
    }
    if (bits > 0)
        data.push_back(std::uint8_t(acc));
    out.push_back(std::uint8_t(data.size()));
    Append(out, data);
    out.insert(out.end(), {0, 0x3B});
    out.resize(64, 0);
    return out;
}

std::vector<TColor32> GifTable(int n, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<TColor32> t;
    for (int i = 0; i < n; ++i)
        t.push_back(TColor32(rng()) | 0xFF000000u);
    return t;
}

std::vector<std::uint8_t> GifIndices(int count, int colours, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(std::size_t(count), 0);
    for (auto& i : v)
        i = std::uint8_t(rng() % std::uint32_t(colours));
    return v;
}

// A 20 x 12 GIF image on a 20 x 12 screen, 4 colours.
TGif PlainGif()
{
    TGif g;
    g.Width = g.ImageWidth = 20;
    g.Height = g.ImageHeight = 12;
    g.GlobalTable = GifTable(4, 1);
    g.Indices = GifIndices(20 * 12, 4, 2);
    return g;
}

// "BM", the file header and the 12-byte core header (16-bit sizes).
Bytes CoreBmpHeader(std::uint16_t width, std::uint16_t height, std::uint16_t bits)
{
    Bytes h(26, 0);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h, 10, 26);
    Put32(h, 14, 12);
    Put16(h, 18, width);
    Put16(h, 20, height);
    Put16(h, 22, 1);
    Put16(h, 24, bits);
    return h;
}

std::string Refusal(const char* size)
{
    return std::string("The picture is ") + size + " pixels, more than the 67108864 pixels (64 megapixels) this editor reads.";
}

TEST_F(ExchangeTest, BadPicturesFailWithTheirMessageAndChangeNothing)
{
    const std::string notValid = "Bitmap image is not valid";
    const std::string readError = "Stream read error";
    const std::string cannotRead = "The picture file cannot be read: ";
    const struct {
        const char* Name;
        const char* FileName;
        std::function<Bytes()> Make;  // empty: no file at all
        std::string Message;
        bool MessageIsPrefix;
        TErrorKind Kind;
    } cases[] = {
        {"missing file", "missing.bmp", {}, "Cannot open file \"", true, TErrorKind::File},
        {"empty file", "a.bmp", [] { return Bytes(); }, readError, false, TErrorKind::File},
        {"truncated header", "a.bmp", [] { Bytes b = ValidExport(); b.resize(53); return b; }, readError, false,
         TErrorKind::File},
        {"truncated pixels", "a.bmp", [] { Bytes b = ValidExport(); b.pop_back(); return b; }, readError, false,
         TErrorKind::File},
        {"huge dimensions, tiny file", "a.bmp", [] { return WithTinyPixels(BmpHeader(100000, -100000)); },
         Refusal("100000 x 100000"), false, TErrorKind::Input},
        {"25 Mpx, tiny file", "a.bmp", [] { return WithTinyPixels(BmpHeader(5000, 5000)); }, readError, false,
         TErrorKind::File},
        {"INT_MIN height", "a.bmp", [] { return WithTinyPixels(BmpHeader(2, INT_MIN)); }, notValid, false,
         TErrorKind::Input},
        {"zero height", "a.bmp", [] { return WithTinyPixels(BmpHeader(2, 0)); }, notValid, false, TErrorKind::Input},
        {"zero width", "a.bmp", [] { return WithTinyPixels(BmpHeader(0, -2)); }, notValid, false, TErrorKind::Input},
        {"negative width", "a.bmp", [] { return WithTinyPixels(BmpHeader(-2, -2)); }, notValid, false,
         TErrorKind::Input},
        {"offset past the end", "a.bmp", [] { return WithTinyPixels(BmpHeader(2, -2, 32, 40, 100000)); }, readError,
         false, TErrorKind::File},
        {"offset inside the headers", "a.bmp", [] { return WithTinyPixels(BmpHeader(2, -2, 32, 40, 40)); }, notValid,
         false, TErrorKind::Input},
        {"24-bit BMP claiming 9000 x 9000", "a.bmp", [] { return WithTinyPixels(BmpHeader(9000, 9000, 24)); },
         Refusal("9000 x 9000"), false, TErrorKind::Input},
        {"BM file the reader rejects", "a.bmp", [] { return WithTinyPixels(BmpHeader(2, 2, 13)); }, notValid, false,
         TErrorKind::Input},
        {"unknown extension", "a.xyz", [] { return Bytes(64, 'x'); }, "Unknown picture file extension (.xyz)", false,
         TErrorKind::Input},
        {"extension without a Qt reader", "a.WMF", [] { return Bytes(64, 'x'); },
         "Unknown picture file extension (.wmf)", false, TErrorKind::Input},
        {"no extension", "picture", [] { return Bytes(64, 'x'); }, "Unknown picture file extension (.)", false,
         TErrorKind::Input},
        {"a non-BMP named .bmp", "a.bmp", [] { return PngHeaderOnly(4, 4); }, notValid, false, TErrorKind::Input},
        {"PNG claiming 10000 x 10000", "a.png", [] { return PngHeaderOnly(10000, 10000); }, Refusal("10000 x 10000"),
         false, TErrorKind::Input},
        {"broken PNG", "a.png", [] { Bytes b = PngHeaderOnly(4, 4); b[20] ^= 0xFF; return b; }, cannotRead, true,
         TErrorKind::Input},
        {"PNG named .jpg", "a.jpg", [] { return PngHeaderOnly(4, 4); }, cannotRead, true, TErrorKind::Input},
        // Found by fuzzing: Qt's bmp reader took these, leaving the rows the
        // file does not hold as leftover memory.
        {"24-bit BMP one byte short", "a.bmp", [] { return WithPixelBytes(BmpHeader(4, 4, 24), 47); }, readError,
         false, TErrorKind::File},
        {"8-bit BMP one byte short", "a.bmp",
         [] { return WithPixelBytes(WithPixelBytes(BmpHeader(5, -3, 8, 40, 54 + 1024), 1024), 23); }, readError,
         false, TErrorKind::File},
        {"16-bit bit-field BMP one byte short", "a.bmp",
         [] { return WithPixelBytes(WithPixelBytes(BmpHeader(4, 4, 16, 40, 54 + 12, 3), 12), 31); }, readError, false,
         TErrorKind::File},
        {"core-header 24-bit BMP one byte short", "a.bmp", [] { return WithPixelBytes(CoreBmpHeader(10, 2, 24), 63); },
         readError, false, TErrorKind::File},
        {"24-bit BMP, offset past the end", "a.bmp",
         [] { return WithPixelBytes(BmpHeader(2, 2, 24, 40, 100000), 16); }, readError, false, TErrorKind::File},
        {"GIF cut inside its image data", "a.gif", [] { Bytes b = GifFile(PlainGif()); b.resize(80); return b; },
         readError, false, TErrorKind::File},
        {"GIF whose data ends before its last pixel", "a.gif", [] { return GifWithCodes({4, 1, 2, 5}); },
         cannotRead + "the GIF image data ends before its last pixel", false, TErrorKind::Input},
        {"GIF with a code not yet in its table", "a.gif", [] { return GifWithCodes({4, 1, 7}); },
         cannotRead + "the GIF image data is damaged", false, TErrorKind::Input},
        {"GIF without an image", "a.gif",
         [] { Bytes b = GifFile(PlainGif()); b.resize(13 + 12); b.push_back(0x3B); b.resize(64); return b; },
         cannotRead + "the GIF file holds no image", false, TErrorKind::Input},
        {"GIF screen 10000 x 10000", "a.gif", [] { TGif g = PlainGif(); g.Width = g.Height = 10000; return GifFile(g); },
         Refusal("10000 x 10000"), false, TErrorKind::Input},
        {"GIF image 10000 x 10000 on a small screen", "a.gif",
         [] {
             // Patched: an encoder would want all of its pixels. The
             // image descriptor is at 13 + 12.
             Bytes b = GifFile(PlainGif());
             Put16(b, 13 + 12 + 5, 10000);
             Put16(b, 13 + 12 + 7, 10000);
             return b;
         },
         Refusal("10000 x 10000"), false, TErrorKind::Input},
        {"GIF cut inside its colour table", "a.gif",
         [] { TGif g = PlainGif(); g.GlobalTable = GifTable(256, 1); Bytes b = GifFile(g); b.resize(13 + 100); return b; },
         readError, false, TErrorKind::File},
        // giflib reports this header fault as a failed read; the file has
        // not ended, so it is damage, not a short file.
        // No encoder writes a code size over 8, so it is patched into an
        // encoded file: the byte after the image descriptor at 13 + 12.
        {"GIF with an LZW code size over 8", "a.gif",
         [] {
             Bytes b = GifFile(PlainGif());
             EXPECT_EQ(b[13 + 12 + 10], 2);
             b[13 + 12 + 10] = 9;
             return b;
         },
         cannotRead + "the GIF image data is damaged", false, TErrorKind::Input},
        {"a non-GIF named .gif", "a.gif", [] { return Bytes(64, 'x'); }, cannotRead + "not a GIF file", false,
         TErrorKind::Input},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(QString("case%1/").arg(&c - cases) + c.FileName);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        if (c.Make)
            WriteBytes(path.toStdString(), c.Make());

        TFontData fonts = LoadedFonts(9);
        const TBitmap32 main = fonts.FontBitmap(FontSet::Main);
        const TBitmap32 yellow = fonts.FontBitmap(FontSet::Yellow);
        try {
            ImportPicture(path, fonts.FontBitmap(FontSet::Main), fonts.FontBitmap(FontSet::Yellow));
            ADD_FAILURE() << "no exception";
        } catch (const EEditorError& e) {
            const std::string text = e.what();
            if (c.MessageIsPrefix)
                EXPECT_EQ(text.rfind(c.Message, 0), 0u) << text;
            else
                EXPECT_EQ(text, c.Message);
            const bool isFile = dynamic_cast<const EFileError*>(&e) != nullptr;
            const bool isInput = dynamic_cast<const EInputError*>(&e) != nullptr;
            EXPECT_EQ(isFile, c.Kind == TErrorKind::File) << text;
            EXPECT_EQ(isInput, c.Kind == TErrorKind::Input) << text;
        }
        EXPECT_EQ(fonts.FontBitmap(FontSet::Main), main);
        EXPECT_EQ(fonts.FontBitmap(FontSet::Yellow), yellow);
    }
}

// GIF files (decoded by giflib): the first image on the screen, the rest of
// the screen in the background colour (or transparent), interlaced rows put
// back in order, the code table refilled as often as the data restarts it.
TEST_F(ExchangeTest, GifFilesGiveTheirFirstImageOnTheScreen)
{
    const struct {
        const char* Name;
        std::function<TGif()> Make;
    } cases[] = {
        {"one image covering the screen", [] { return PlainGif(); }},
        {"an image with its own table inside a larger screen",
         [] {
             TGif g = PlainGif();
             g.Width = 30, g.Height = 10, g.Background = 2;
             g.Left = 5, g.Top = 3, g.ImageWidth = 7, g.ImageHeight = 4;
             g.LocalTable = GifTable(8, 3);
             g.Indices = GifIndices(7 * 4, 8, 4);
             return g;
         }},
        {"a transparent colour",
         [] {
             TGif g = PlainGif();
             g.Width = 25, g.Height = 14, g.Left = 3, g.Top = 2, g.Transparent = 1;
             return g;
         }},
        {"interlaced rows",
         [] {
             TGif g = PlainGif();
             g.Width = g.ImageWidth = 6;
             g.Height = g.ImageHeight = 19;
             // Every 8th row from 0, every 8th from 4, every 4th from 2,
             // every 2nd from 1.
             g.InterlacedRows = {0, 8, 16, 4, 12, 2, 6, 10, 14, 18, 1, 3, 5, 7, 9, 11, 13, 15, 17};
             g.Indices = GifIndices(6 * 19, 4, 5);
             return g;
         }},
        {"the code table fills and starts again",
         [] {
             TGif g;
             g.Width = g.ImageWidth = 200;
             g.Height = g.ImageHeight = 60;
             g.GlobalTable = GifTable(256, 6);
             g.Indices = GifIndices(200 * 60, 256, 7);
             return g;
         }},
        {"long runs of one colour",
         [] {
             TGif g = PlainGif();
             g.Width = g.ImageWidth = 100;
             g.Height = g.ImageHeight = 50;
             g.Indices.assign(100 * 50, 3);
             return g;
         }},
        {"colour numbers past the end of the table",
         [] {
             TGif g = PlainGif();
             g.GlobalTable = GifTable(2, 8);
             return g;
         }},
        {"an image reaching past the screen",
         [] {
             TGif g = PlainGif();
             g.Width = 10, g.Height = 5, g.Left = 6, g.Top = 3, g.ImageWidth = 8, g.ImageHeight = 4;
             g.Indices = GifIndices(8 * 4, 4, 9);
             return g;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGif g = c.Make();
        const std::vector<TColor32>& table = g.LocalTable.empty() ? g.GlobalTable : g.LocalTable;
        auto colour = [](const std::vector<TColor32>& t, int i) {
            return std::size_t(i) < t.size() ? t[std::size_t(i)] : Color32(0, 0, 0);
        };
        const TColor32 fill =
            g.Transparent >= 0 ? colour(table, g.Transparent) & 0x00FFFFFFu : colour(g.GlobalTable, g.Background);
        TBitmap32 expected(g.Width, g.Height);
        for (int y = 0; y < g.Height; ++y)
            for (int x = 0; x < g.Width; ++x) {
                const int ix = x - g.Left, iy = y - g.Top;
                const bool inImage = ix >= 0 && ix < g.ImageWidth && iy >= 0 && iy < g.ImageHeight;
                const int index = inImage ? g.Indices[std::size_t(iy * g.ImageWidth + ix)] : -1;
                expected.SetPixel(x, y, !inImage || index == g.Transparent ? fill : colour(table, index));
            }

        EXPECT_EQ(ReadPicture(GifFile(g), "gif", QtPictureDecoder()), expected);
    }
}

// Run-length coded BMPs may leave pixels unset: an end of bitmap before the
// last row, a delta that jumps ahead, data that stops. Those pixels take
// colour 0 of the file's colour table, never leftover memory (found by
// fuzzing; the sanitizer build fills fresh memory with 0xBE, so an unset
// pixel would show as colour 190 or a transparent black).
TEST_F(ExchangeTest, RunLengthBmpPixelsNeverSetTakeColorZero)
{
    auto tableColor = [](int i) { return Color32(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7 + 16)); };
    struct TSetPixel {
        int X, Y, Index;
    };
    const struct {
        const char* Name;
        std::uint16_t Bits;
        std::uint32_t Compression;  // 1: 8-bit runs, 2: 4-bit runs
        int Width, Height;          // bottom row first
        Bytes Data;
        std::vector<TSetPixel> Set;  // every other pixel is colour 0
    } cases[] = {
        {"8-bit runs, end of bitmap in the first row", 8, 1, 4, 4, {2, 5, 0, 1}, {{0, 3, 5}, {1, 3, 5}}},
        {"8-bit runs, delta over pixels", 8, 1, 8, 8, {2, 5, 0, 2, 3, 3, 2, 7, 0, 1},
         {{0, 7, 5}, {1, 7, 5}, {5, 4, 7}, {6, 4, 7}}},
        {"8-bit runs, data stops", 8, 1, 8, 8, {3, 9}, {{0, 7, 9}, {1, 7, 9}, {2, 7, 9}}},
        {"4-bit runs, end of bitmap in the first row", 4, 2, 8, 8, {4, 0x12, 0, 1},
         {{0, 7, 1}, {1, 7, 2}, {2, 7, 1}, {3, 7, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int colours = 1 << c.Bits;
        Bytes file = BmpHeader(c.Width, c.Height, c.Bits, 40, std::uint32_t(54 + 4 * colours), c.Compression);
        for (int i = 0; i < colours; ++i) {
            const TColor32 t = tableColor(i);
            file.insert(file.end(), {BlueOf(t), GreenOf(t), RedOf(t), 0});
        }
        Append(file, c.Data);
        Put32(file, 2, std::uint32_t(file.size()));

        const TBitmap32 picture = ReadPicture(file, "bmp", QtPictureDecoder());
        ASSERT_EQ(picture.Width(), c.Width);
        ASSERT_EQ(picture.Height(), c.Height);
        TBitmap32 expected(c.Width, c.Height);
        expected.Clear(tableColor(0));
        for (const auto& p : c.Set)
            expected.SetPixel(p.X, p.Y, tableColor(p.Index));
        EXPECT_EQ(picture, expected);
    }
}

} // namespace
