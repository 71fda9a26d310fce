// The exported file, export and import round trips, the import
// cut rules, pictures through Qt's readers, and refused pictures.
#include "exchange/Exchange.h"

#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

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
    if (LoadFontFromImage(data, MakeRom(ReleaseMK(), DefaultRomSize, seed)) != TLoadOutcome::Loaded)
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
    ExportBMP(fonts.MainFontBitmap, fonts.YellowFontBitmap, Path("out.bmp"));
    const Bytes file = ReadBytes(StdPath("out.bmp"));

    Bytes expected = {0x42, 0x4D, 0xF6, 0x55, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00,
                      0x00, 0x28, 0x00, 0x00, 0x00, 0x88, 0x01, 0x00, 0x00, 0xF2, 0xFF, 0xFF, 0xFF,
                      0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x55, 0x00, 0x00};
    expected.resize(54, 0x00);  // then sixteen 00
    ASSERT_EQ(file.size(), 22006u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), expected);
    EXPECT_EQ(EncodeBmp32(BuildExchangePicture(fonts.MainFontBitmap, fonts.YellowFontBitmap)), file);
}

TEST_F(ExchangeTest, ExportedPixelsAreBlueGreenRedAlphaTopRowFirst)
{
    TFontData fonts = LoadedFonts(2);
    fonts.MainFontBitmap.SetPixel(5, 3, CodeColor(0));
    fonts.YellowFontBitmap.SetPixel(367, 6, CodeColor(0));
    fonts.MainFontBitmap.SetPixel(391, 0, Color32(0x11, 0x22, 0x33, 0x45));
    ExportBMP(fonts.MainFontBitmap, fonts.YellowFontBitmap, Path("out.bmp"));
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
        ExportBMP(fonts.MainFontBitmap, fonts.YellowFontBitmap, Path("missing-folder/out.bmp"));
        FAIL() << "no exception";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"", 0), 0u) << e.what();
    }
}

// ---------------------------------------------------------------- import

TEST_F(ExchangeTest, ExportThenImportKeepsEveryByte)
{
    TFontData fonts = LoadedFonts(4);
    FillRandom(fonts.MainFontBitmap, 40);
    FillRandom(fonts.YellowFontBitmap, 41);
    fonts.MainFontBitmap.SetPixel(0, 0, Color32(1, 2, 3, 0));
    fonts.MainFontBitmap.SetPixel(1, 0, Color32(1, 2, 3, 1));
    fonts.YellowFontBitmap.SetPixel(367, 6, Color32(200, 100, 50, 127));
    const TBitmap32 main = fonts.MainFontBitmap;
    const TBitmap32 yellow = fonts.YellowFontBitmap;
    ExportBMP(main, yellow, Path("round.bmp"));

    fonts.MainFontBitmap.Clear(0);
    fonts.YellowFontBitmap.Clear(0);
    ImportBMP(Path("round.bmp"), fonts.MainFontBitmap, fonts.YellowFontBitmap);
    EXPECT_EQ(fonts.MainFontBitmap, main);
    EXPECT_EQ(fonts.YellowFontBitmap, yellow);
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
        const TBitmap32 oldMain = fonts.MainFontBitmap;
        const TBitmap32 oldYellow = fonts.YellowFontBitmap;
        ImportBMP(Path("cut.bmp"), fonts.MainFontBitmap, fonts.YellowFontBitmap);

        int replaced = 0;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 392; ++x) {
                const bool taken = x < c.MainCols && y < c.MainRows;
                ASSERT_EQ(fonts.MainFontBitmap.Pixel(x, y), taken ? picture.Pixel(x, y) : oldMain.Pixel(x, y))
                    << "Main " << x << "," << y;
                replaced += taken;
            }
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 368; ++x) {
                const bool taken = x < c.YellowCols && y < c.YellowRows;
                ASSERT_EQ(fonts.YellowFontBitmap.Pixel(x, y), taken ? picture.Pixel(x, y + 7) : oldYellow.Pixel(x, y))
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
TEST_F(ExchangeTest, PaletteColourPicturesImportOpaqueAndEncode)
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
        FillRandom(fonts.MainFontBitmap, 70);  // nothing of this may survive
        FillRandom(fonts.YellowFontBitmap, 71);
        ImportBMP(Path(c.FileName), fonts.MainFontBitmap, fonts.YellowFontBitmap);
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 392; ++x)
                ASSERT_EQ(fonts.MainFontBitmap.Pixel(x, y), PatternColor(x, y)) << "Main " << x << "," << y;
            for (int x = 0; x < 368; ++x)
                ASSERT_EQ(fonts.YellowFontBitmap.Pixel(x, y), PatternColor(x, y + 7)) << "Yellow " << x << "," << y;
        }

        ASSERT_NO_THROW(EncodeFontSets(fonts));
        TFontData reread;
        ASSERT_EQ(LoadFontFromImage(reread, fonts.RomImage), TLoadOutcome::Loaded);
        EXPECT_EQ(reread.MainFontBitmap, fonts.MainFontBitmap);
        EXPECT_EQ(reread.YellowFontBitmap, fonts.YellowFontBitmap);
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
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(QString("case%1/").arg(&c - cases) + c.FileName);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        if (c.Make)
            WriteBytes(path.toStdString(), c.Make());

        TFontData fonts = LoadedFonts(9);
        const TBitmap32 main = fonts.MainFontBitmap;
        const TBitmap32 yellow = fonts.YellowFontBitmap;
        try {
            ImportBMP(path, fonts.MainFontBitmap, fonts.YellowFontBitmap);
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
        EXPECT_EQ(fonts.MainFontBitmap, main);
        EXPECT_EQ(fonts.YellowFontBitmap, yellow);
    }
}

} // namespace
