// Writes the seed corpora of the fuzz targets, all generated here:
//   make-fuzz-seeds <picture-dir> <rom-dir> [<session-dir> [<recovery-dir> [<text-dir>]]]
// Pictures: our 32-bit BMP writer at several sizes (and one turned
// bottom-up), and small pictures saved by each of Qt's writers that the
// picture reader knows (GIF by giflib's writer: Qt has none). ROM inputs:
// generated images of both releases in the structure RomInput.h reads, plus
// short and cut ones. Session inputs: sequences of editing operations.
// Recovery inputs: copies our encoder writes (RecoveryInput.h), with patches
// for the small ROM and for the release ROM. Text inputs (TextInput.h): the
// tests' table of map files (tests/text/MapFileCases.h), each with a few
// texts.
#include "PictureInput.h"
#include "RecoveryInput.h"
#include "RomInput.h"
#include "TextInput.h"

#include "exchange/Exchange.h"
#include "exchange/Patch.h"
#include "exchange/RecoveryCopy.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"
#include "text/MapFileCases.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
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
    return BuildExchangePicture(data.FontBitmap(FontSet::Main), data.FontBitmap(FontSet::Yellow));
}

// How a seed GIF is stored: its screen around the image, the image's
// colour table, interlacing and a transparent colour number.
struct TGifLayout {
    int ScreenMargin = 0;  // the image sits this far right and down
    bool LocalTable = false;
    bool Interlaced = false;
    int Transparent = NO_TRANSPARENT_COLOR;
};

int AppendToBytes(GifFileType* gif, const GifByteType* data, int count)
{
    auto& out = *static_cast<Bytes*>(gif->UserData);
    out.insert(out.end(), data, data + count);
    return count;
}

// A GIF of a picture whose colours are all ROM code colours (Qt has no GIF
// writer), written by giflib: each pixel is its code, in a 16-colour table.
Bytes EncodeCodeGif(const TBitmap32& picture, const TGifLayout& layout = {})
{
    const int w = picture.Width(), h = picture.Height();
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendToBytes, &error);
    if (!gif)
        return {};
    GifColorType colors[16];
    for (int i = 0; i < 16; ++i)
        colors[i] = {RedOf(GetColor(i)), GreenOf(GetColor(i)), BlueOf(GetColor(i))};
    ColorMapObject* table = GifMakeMapObject(16, colors);
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, w + 2 * layout.ScreenMargin, h + 2 * layout.ScreenMargin, 8, 3,
                                layout.LocalTable ? nullptr : table) == GIF_OK;
    if (ok && layout.Transparent != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, layout.Transparent};
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, layout.ScreenMargin, layout.ScreenMargin, w, h, layout.Interlaced,
                                layout.LocalTable ? table : nullptr) == GIF_OK;
    // An interlaced image stores every 8th row from 0, every 8th from 4,
    // every 4th from 2, then every 2nd from 1.
    std::vector<int> rows;
    for (const auto& [first, step] : layout.Interlaced ? std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                                                       : std::vector<std::pair<int, int>>{{0, 1}})
        for (int y = first; y < h; y += step)
            rows.push_back(y);
    std::vector<GifPixelType> line(std::size_t(w), 0);
    for (const int y : rows) {
        for (int x = 0; x < w; ++x)
            line[std::size_t(x)] = GifPixelType(GetColorHEX(picture.Pixel(x, y)).value_or(0));
        ok = ok && EGifPutLine(gif, line.data(), w) == GIF_OK;
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(table);
    return ok ? out : Bytes();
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
    // GIFs by giflib's writer (Qt has none): plain, and with the parts of
    // the reader that place the image on its screen.
    const std::uint8_t gif = fuzzpicture::ByteOf("gif");
    Write(dir, "giflib-exchange.gif", gif, EncodeCodeGif(ExchangePictureOf(ReleaseMK(), 3)));
    Write(dir, "giflib-3x2.gif", gif, EncodeCodeGif(FontSetColors(3, 2)));
    Write(dir, "giflib-interlaced.gif", gif, EncodeCodeGif(FontSetColors(7, 19), {0, false, true}));
    Write(dir, "giflib-local-table-transparent.gif", gif, EncodeCodeGif(FontSetColors(9, 5), {3, true, false, 1}));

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
        // The copier's layout and the header checksum: reached from the start
        // rather than by mutation.
        {"mk-valid-checksum", &ReleaseMK(), std::uint8_t(fuzzrom::BuiltMK | fuzzrom::ValidChecksumBit),
         TFontFill::PaletteCodes, 32},
        {"g-interleaved", &ReleaseG(), std::uint8_t(fuzzrom::BuiltG | fuzzrom::InterleavedBit), TFontFill::AllCodes, 0},
        {"mk-interleaved-valid-checksum", &ReleaseMK(),
         std::uint8_t(fuzzrom::BuiltMK | fuzzrom::InterleavedBit | fuzzrom::ValidChecksumBit), TFontFill::PaletteCodes,
         16},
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

// Operation sequences for fuzz_session: a few written out, and longer
// random ones. The operation bytes are as fuzz_session.cpp's header lists
// them (the first value of each).
void WriteSessionSeeds(const std::string& dir)
{
    enum : std::uint8_t { Press = 0, Move = 4, Click = 12, Release = 14, Leave = 17, Scroll = 18, Pen = 20,
                          Select = 21, Italic = 22, Undo = 23, Redo = 25, Import = 26, Export = 27, Save = 28,
                          Reopen = 29, UndoAll = 30, ScrollBy = 31 };
    const struct {
        const char* Name;
        Bytes Ops;  // after the ROM byte
    } written[] = {
        {"paint-switch-undo",
         {Pen, 3, Press, 15, Move, 27, Move, 28, Release, Select, 1, Click, Press, 3, Select, 0, Move, 4,
          Release, Italic, 0, Undo, Undo, Undo, Redo, Italic, 1, Undo, Redo, Redo, Export, Save, UndoAll}},
        // A press paints its cell; other pens go over that cell while the
        // button is held, then over the next.
        {"press-then-pens-over-its-cell",
         {Pen, 2, Press, 24, Pen, 5, Move, 24, Pen, 2, Move, 25, Release, Undo, Redo, Save, Reopen}},
        {"import-no-step-and-edited",
         {Press, 11, Move, 12, Release, Scroll, 200, 0, Import, 0, Undo, Redo, Import, 1, 2, 10, 0, 3, 5, 200, 1,
          8, 2, Undo, Undo, Save, Reopen, Undo}},
        {"uncoded-refused-then-undone",
         {Import, 3, 40, 9, 17, 200, 3, 99, 250, Save, Scroll, 0, 0, Undo, Save, Reopen, Redo}},
        {"scroll-ends-italic", {Scroll, 255, 1, Italic, 0, Italic, 1, ScrollBy, 0, ScrollBy, 255, Press, 69,
                                Leave, Move, 0, Release, Undo}},
    };
    for (const auto& w : written)
        Write(dir, std::string("session-") + w.Name, 0, w.Ops);

    // Random sequences: each operation byte followed by two random bytes
    // (its operands, or the next operations).
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        std::mt19937 rng(seed);
        Bytes ops;
        while (ops.size() < 400) {
            ops.push_back(std::uint8_t(rng() % 32));
            for (int k = 0; k < 2; ++k)
                ops.push_back(std::uint8_t(rng()));
        }
        Write(dir, "session-random-" + std::to_string(seed), std::uint8_t(seed * 5), ops);
    }
}

// Copies for fuzz_recovery, each behind its mode byte (RecoveryInput.h).
void WriteRecoverySeeds(const std::string& dir)
{
    using namespace fuzzrecovery;
    const Bytes& small = SmallRom();
    auto changed = [](Bytes b, std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count && i < b.size(); ++i)
            b[i] ^= 0x5A;
        return b;
    };
    TRecoveryCopy base;
    base.RomPath = QStringLiteral("/roms/game.rom");
    base.Rom = {small.size(), Crc32(small.data(), small.size())};
    base.TimeUtc = 1700000000;

    TRecoveryCopy plain = base;
    plain.Patch = MakeBps(small, changed(small, 100, 3));
    Write(dir, "small-one-run", 0, EncodeRecoveryCopy(plain));

    TRecoveryCopy full = base;
    full.Patch = MakeBps(small, changed(changed(small, 0, 1), 4000, 96));
    full.Maps[0] = "info face=\"Main\" size=7\ncommon lineHeight=8\nchars count=1\n"
                   "char id=65 x=7 y=0 width=5 height=7 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15\n";
    full.Maps[1] = std::string();
    full.KeptPixels = {{FontSet::Main, 0, 0, 0x80000000}, {FontSet::Main, 391, 6, 0xFF123456},
                       {FontSet::Yellow, 367, 3, 0x00E8E400}};
    full.Set = FontSet::Yellow;
    full.Italic = true;
    full.EditPosition = 358;
    Write(dir, "small-maps-kept-pixels", 0, EncodeRecoveryCopy(full));

    // A longer target and a shorter one; then a patch of the copy actions
    // our writer never makes, its CRCs sealed by the mode.
    TRecoveryCopy longer = base;
    Bytes grown = small;
    grown.insert(grown.end(), 50, 0x11);
    longer.Patch = MakeBps(small, grown);
    Write(dir, "small-longer-target", 0, EncodeRecoveryCopy(longer));
    TRecoveryCopy shorter = base;
    shorter.Patch = MakeBps(small, Bytes(small.begin(), small.begin() + 1000));
    Write(dir, "small-shorter-target", 0, EncodeRecoveryCopy(shorter));
    // Source bytes 10-19, one literal byte, then 19 bytes copied from the
    // target's byte 2 on (a copy that reads what it writes).
    Bytes copied(small.begin() + 10, small.begin() + 20);
    copied.push_back('A');
    for (std::size_t k = 0; k < 19; ++k)
        copied.push_back(copied[2 + k]);
    TRecoveryCopy copies = base;
    Bytes& patch = copies.Patch;
    patch = {'B', 'P', 'S', '1'};
    for (const std::uint64_t n : {std::uint64_t(small.size()), std::uint64_t(copied.size()), std::uint64_t(0),
                                  std::uint64_t((9 << 2) | 2), std::uint64_t(10 << 1), std::uint64_t((0 << 2) | 1)})
        AppendBpsNumber(patch, n);
    patch.push_back('A');
    AppendBpsNumber(patch, (18 << 2) | 3);
    AppendBpsNumber(patch, 2 << 1);
    patch.resize(patch.size() + 12);
    PutLE(patch, patch.size() - 8, Crc32(copied.data(), copied.size()), 4);
    SealPatch(patch, small);
    Write(dir, "small-copy-actions", SealPatchBit, EncodeRecoveryCopy(copies));

    // The release ROM, with painted sets stored as the editor stores them.
    TFontData data;
    LoadFontFromImage(data, ReleaseRom());
    TBitmap32 main = data.FontBitmap(FontSet::Main);
    TBitmap32 yellow = data.FontBitmap(FontSet::Yellow);
    for (int x = 10; x < 30; ++x)
        main.SetPixel(x, 3, GetColor(x % 16));
    yellow.SetPixel(5, 5, Color32(1, 2, 3));
    yellow.SetPixel(6, 5, GetColor(9) & 0x7FFFFFFF);
    TRecoveryCopy painted = base;
    StoreRecoveryImage(painted, data, main, yellow);
    Write(dir, "release-painted", ReleaseRomBit, EncodeRecoveryCopy(painted));
    TRecoveryCopy unchanged = base;
    StoreRecoveryImage(unchanged, data, data.FontBitmap(FontSet::Main), data.FontBitmap(FontSet::Yellow));
    Write(dir, "release-unchanged-sealed", ReleaseRomBit | SealCopyBit | SealPatchBit, EncodeRecoveryCopy(unchanged));

    // Refused: cut short, and the checksum left wrong.
    Bytes cut = EncodeRecoveryCopy(full);
    cut.resize(cut.size() / 2);
    Write(dir, "cut-short", 0, cut);
    Bytes flipped = EncodeRecoveryCopy(plain);
    flipped[flipped.size() / 2] ^= 1;
    Write(dir, "flipped-byte", 0, flipped);
}

} // namespace

void WriteTextSeeds(const std::string& dir)
{
    const std::string texts[] = {"A", "AAA A\nA", "", "A\xC3\x89\nE\xCC\x81" "A\r\n\xEF\xBB\xBF" "AZ"};
    int n = 0;
    for (const mapcases::TMapFileCase& c : mapcases::MapFileCases())
        for (const std::string& text : texts) {
            const std::string input = fuzztext::Join(n % 2 == 1, c.Bytes, text);
            WriteBytes(dir + "/map-" + std::to_string(n++), Bytes(input.begin(), input.end()));
        }
}

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 6) {
        std::fprintf(stderr,
                     "usage: make-fuzz-seeds <picture-dir> <rom-dir> [<session-dir> [<recovery-dir> [<text-dir>]]]\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    WritePictureSeeds(argv[1]);
    WriteRomSeeds(argv[2]);
    if (argc >= 4)
        WriteSessionSeeds(argv[3]);
    if (argc >= 5)
        WriteRecoverySeeds(argv[4]);
    if (argc == 6)
        WriteTextSeeds(argv[5]);
    return 0;
}
