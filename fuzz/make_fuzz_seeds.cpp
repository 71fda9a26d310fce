// Writes the seed corpora of the fuzz targets, all made by our own code:
//   make-fuzz-seeds <picture-dir> <rom-dir>
// Pictures: our 32-bit BMP writer at several sizes (and one turned
// bottom-up), and small pictures saved by each of Qt's writers that the
// picture reader knows (GIF by our own small writer: Qt has none). ROM inputs: generated images of both releases in the
// structure RomInput.h reads, plus short and cut ones.
#include "PictureInput.h"
#include "RomInput.h"

#include "exchange/Exchange.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Write(const std::string& dir, const std::string& name, std::uint8_t first, const Bytes& body)
{
    Bytes file{first};
    file.insert(file.end(), body.begin(), body.end());
    WriteBytes(dir + "/" + name, file);
}

TBitmap32 RandomPicture(int width, int height, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, TColor32(rng()));
    return picture;
}

// A picture of code colours, one after another.
TBitmap32 FontSetColors(int width, int height)
{
    TBitmap32 picture(width, height);
    for (int p = 0; p < width * height; ++p)
        picture.SetPixel(p % width, p / width, GetColor(p % 16));
    return picture;
}

TBitmap32 ExchangePictureOf(const TRelease& release, std::uint32_t seed)
{
    TFontData data;
    LoadFontFromImage(data, MakeRom(release, DefaultRomSize, seed, TFontFill::AllCodes));
    return BuildExchangePicture(data.MainFontBitmap, data.YellowFontBitmap);
}

QImage ToQImage(const TBitmap32& picture)
{
    QImage image(picture.Width(), picture.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            image.setPixel(x, y, picture.Pixel(x, y));
    return image;
}

// A GIF of a picture whose colours are all ROM code colours, which Qt cannot
// write. Each pixel is its code; the LZW data uses 8-bit codes (a 128-entry
// code table) with a clear code every 100 pixels, so the code width never
// grows and no compression is needed.
Bytes EncodeCodeGif(const TBitmap32& picture)
{
    const int w = picture.Width(), h = picture.Height();
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8),
                 0xF6, 0, 0};  // global table of 128 colours
    for (int i = 0; i < 128; ++i) {
        const TColor32 c = i < 16 ? GetColor(i) : 0;
        gif.insert(gif.end(), {RedOf(c), GreenOf(c), BlueOf(c)});
    }
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8), 0});
    gif.push_back(7);  // minimum code size
    Bytes codes;
    for (int p = 0; p < w * h; ++p) {
        if (p % 100 == 0)
            codes.push_back(128);  // clear
        codes.push_back(std::uint8_t(GetColorHEX(picture.Pixel(p % w, p / w)).value_or(0)));
    }
    codes.push_back(129);  // end of information
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
        gif.push_back(std::uint8_t(n));
        gif.insert(gif.end(), codes.begin() + std::ptrdiff_t(at), codes.begin() + std::ptrdiff_t(at + n));
    }
    gif.push_back(0);     // end of the image data
    gif.push_back(0x3B);  // trailer
    return gif;
}

Bytes SaveWithQt(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return {};
    return Bytes(data.begin(), data.end());
}

void WritePictureSeeds(const std::string& dir)
{
    const std::uint8_t bmp = fuzzpicture::ByteOf("bmp");
    const struct {
        const char* Name;
        int Width, Height;
    } sizes[] = {{"1x1", 1, 1}, {"2x3", 2, 3}, {"7x1", 7, 1}, {"33x9", 33, 9}, {"400x15", 400, 15}};
    for (const auto& s : sizes)
        Write(dir, std::string("ours-") + s.Name + ".bmp", bmp,
              EncodeBmp32(RandomPicture(s.Width, s.Height, std::uint32_t(s.Width * 100 + s.Height))));

    // The same rows stored bottom row first (a positive height).
    Bytes bottomUp = EncodeBmp32(RandomPicture(5, 4, 7));
    bottomUp[22] = 4;
    bottomUp[23] = bottomUp[24] = bottomUp[25] = 0;
    Write(dir, "ours-5x4-bottom-up.bmp", bmp, bottomUp);

    Write(dir, "ours-exchange-mk.bmp", bmp, EncodeBmp32(ExchangePictureOf(ReleaseMK(), 1)));

    const QImage small = ToQImage(RandomPicture(9, 5, 3));
    const QImage exchange = ToQImage(ExchangePictureOf(ReleaseG(), 2));
    // Qt has no GIF writer.
    Write(dir, "ours-exchange.gif", fuzzpicture::ByteOf("gif"), EncodeCodeGif(ExchangePictureOf(ReleaseMK(), 3)));
    Write(dir, "ours-3x2.gif", fuzzpicture::ByteOf("gif"), EncodeCodeGif(FontSetColors(3, 2)));

    const char* formats[][2] = {{"png", "png"}, {"ico", "ico"}, {"tiff", "tiff"}, {"jpg", "jpeg"}, {"bmp", "bmp"}};
    for (const auto& f : formats) {
        const struct {
            const char* Name;
            QImage Image;
        } pictures[] = {{"9x5", small},
                        {"9x5-rgb", small.convertToFormat(QImage::Format_RGB32)},
                        {"9x5-indexed", small.convertToFormat(QImage::Format_Indexed8)},
                        {"exchange", exchange}};
        for (const auto& p : pictures) {
            const Bytes saved = SaveWithQt(p.Image, f[1]);
            if (saved.empty()) {
                std::fprintf(stderr, "make-fuzz-seeds: Qt wrote no %s for %s\n", f[1], p.Name);
                continue;
            }
            Write(dir, std::string("qt-") + p.Name + "." + f[0], fuzzpicture::ByteOf(f[0]), saved);
        }
    }
}

// The body RomInput.h reads: Main's bytes, Yellow's bytes, then `tail`
// bytes from after the fonts.
Bytes FontBody(const Bytes& rom, const TRelease& release, std::size_t tail)
{
    const auto main = rom.begin() + release.MainFontOffset;
    const auto yellow = rom.begin() + release.YellowFontOffset;
    const auto end = rom.begin() + std::ptrdiff_t(fuzzrom::FontsEnd(release));
    Bytes body(main, main + FontSetLayout(FontSet::Main).Bytes);
    body.insert(body.end(), yellow, yellow + FontSetLayout(FontSet::Yellow).Bytes);
    body.insert(body.end(), end, end + std::ptrdiff_t(tail));
    return body;
}

void WriteRomSeeds(const std::string& dir)
{
    const struct {
        const char* Name;
        const TRelease* Release;
        std::uint8_t Mode;
        TFontFill Fill;
        std::size_t Tail;
    } built[] = {
        {"mk-palette", &ReleaseMK(), fuzzrom::BuiltMK, TFontFill::PaletteCodes, 0},
        {"mk-all-codes-tail", &ReleaseMK(), fuzzrom::BuiltMK, TFontFill::AllCodes, 64},
        {"g-palette", &ReleaseG(), fuzzrom::BuiltG, TFontFill::PaletteCodes, 0},
        {"g-all-codes", &ReleaseG(), fuzzrom::BuiltG, TFontFill::AllCodes, 0},
    };
    std::uint32_t seed = 1;
    for (const auto& b : built) {
        const Bytes rom = MakeRom(*b.Release, DefaultRomSize, seed++, b.Fill);
        Write(dir, std::string("built-") + b.Name, b.Mode, FontBody(rom, *b.Release, b.Tail));
    }

    // Cut one byte short of the fonts' end, release G.
    {
        const Bytes rom = MakeRom(ReleaseG(), DefaultRomSize, seed++);
        const std::size_t length = fuzzrom::FontsEnd(ReleaseG()) - 1;
        Bytes body{std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16)};
        const Bytes fonts = FontBody(rom, ReleaseG(), 0);
        body.insert(body.end(), fonts.begin(), fonts.end());
        Write(dir, "cut-g-one-short", std::uint8_t(fuzzrom::Cut | 4), body);
    }

    // Raw images: ending inside the serial, just after it, and with no serial.
    const Bytes rom = MakeRom(ReleaseMK(), DefaultRomSize, seed++);
    const struct {
        const char* Name;
        std::size_t Size;
    } raw[] = {{"raw-inside-serial", 390}, {"raw-serial-only", 394}, {"raw-past-serial", 600}};
    for (const auto& r : raw)
        Write(dir, r.Name, fuzzrom::Raw, Bytes(rom.begin(), rom.begin() + std::ptrdiff_t(r.Size)));
    Write(dir, "raw-no-serial", fuzzrom::Raw, Bytes(300, 0x41));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-fuzz-seeds <picture-dir> <rom-dir>\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    WritePictureSeeds(argv[1]);
    WriteRomSeeds(argv[2]);
    return 0;
}
