// quillfont recover, run as a separate process on recovery copies made from
// generated ROMs: the recovered ROM and maps written, the ROM a copy was
// made from checked by size and CRC-32 (and --rom), refusals that write
// nothing, and pixels no ROM can hold.
#include "exchange/RecoveryCopy.h"
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"
#include "support/RomFactory.h"
#include "text/GlyphMap.h"

#include "QuillfontProcess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Std(const QString& text)
{
    return text.toStdString();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Upper-case hexadecimal padded to eight digits, the form the command's messages use. Eight digits
// and the terminating zero fill the nine bytes of text exactly.
std::string Crc(const Bytes& bytes)
{
    char text[9];
    // crc32_z with a null buffer gives zlib's start value. The cast is needed because zlib's
    // result type may be wider than the unsigned int that %X reads.
    std::snprintf(text, sizeof text, "%08X", unsigned(crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size())));
    return text;
}

// Another code's colour for the pixel.
TColor32 OtherCode(TColor32 color)
{
    // Code 1 becomes 6 and every other code becomes 1, so the result always differs from the
    // input. The colour must have a code, as the result of GetColorHEX is dereferenced unchecked.
    return GetColor(*GetColorHEX(color) == 1 ? 6 : 1);
}

// Each test gets a fixture and a temporary folder of its own. A test calls MakeCopy first, may
// then change copy_ or the files, and starts the command through Recover, so both sides meet only
// through files.
class RecoverCommandTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Sorted names of the plain files, so that two calls can be compared to show that a run added
    // or removed none. Folders are not listed and contents are not compared.
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

    // Writes `file` as game.rom, opens it, paints a pixel of each set, gives
    // the document a map of each set, and writes the copy the editor would
    // keep of it to copy.recovery. expected_ is what Save ROM would write.
    void MakeCopy(const Bytes& file, bool interleaved = false)
    {
        file_ = file;
        WriteBytes(Std(Path("game.rom")), file);
        // A fatal assertion leaves only this helper, not the test, which is why callers wrap
        // MakeCopy in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(LoadFont(data_, Path("game.rom")).Outcome, TLoadOutcome::Loaded);
        // Painted in memory after game.rom was written: the file keeps its old pixels and only the
        // recovery copy knows the new ones.
        data_.FontBitmap(FontSet::Main).SetPixel(30, 4, OtherCode(data_.FontBitmap(FontSet::Main).Pixel(30, 4)));
        data_.FontBitmap(FontSet::Yellow).SetPixel(300, 0, OtherCode(data_.FontBitmap(FontSet::Yellow).Pixel(300, 0)));

        mainMap_.SetGlyph({U'A', 7, 5, 6, 0});
        mainMap_.SetGlyph({U' ', 7, 0, 3, 0});
        yellowMap_.SetGlyph({U'\u00E9', 20, 2, 3, 0});
        yellowMap_.SetKerning(U'\u00E9', U'\u00E9', -1);
        copy_.RomPath = Path("game.rom");
        // Index 0 is Main's map and index 1 Yellow's. The page name old.png is one that recover
        // has to replace with the name of the picture it writes.
        copy_.Maps[0] = GlyphMapText(mainMap_, QStringLiteral("old.png"));
        copy_.Maps[1] = GlyphMapText(yellowMap_, QStringLiteral("old.png"));
        copy_.Set = FontSet::Yellow;
        copy_.EditPosition = 100;
        // A fixed time in seconds since the Unix epoch, so that the "time:" line can be expected
        // word for word.
        copy_.TimeUtc = 1700000000;
        StoreRecoveryImage(copy_, data_, data_.FontBitmap(FontSet::Main), data_.FontBitmap(FontSet::Yellow));
        WriteRecoveryCopy(Path("copy.recovery"), copy_);

        // What a save before the crash would have written, as a plain image.
        TFontData saved = data_;
        // Saving works on a duplicate, so data_ stays as painted for the tests that compare pixels
        // with it later.
        WriteFont(saved, Path("saved.rom"));
        expected_ = ReadBytes(Std(Path("saved.rom")));
        // A font loaded from a dump is saved as a dump again, while recover writes the plain
        // layout, so the expected bytes are put back in plain order.
        if (interleaved)
            expected_ = UndumpCopierDump(expected_);
        // Only the bytes are needed. A test then starts with just game.rom and copy.recovery in
        // the folder.
        QFile::remove(Path("saved.rom"));
    }

    TRun Recover(const QStringList& more = {})
    {
        return Quillfont(QStringList{"recover", Path("copy.recovery"), "-o", Path("out.rom")} + more);
    }

    QTemporaryDir dir_;
    Bytes file_, expected_;
    TFontData data_;
    TGlyphMap mainMap_{FontSet::Main}, yellowMap_{FontSet::Yellow};
    TRecoveryCopy copy_;
};

TEST_F(RecoverCommandTest, WritesTheRomASaveWouldHaveWrittenAndTheMapsBesideIt)
{
    for (const bool interleaved : {false, true}) {
        SCOPED_TRACE(interleaved ? "interleaved" : "plain");
        Bytes plain = MakeRom(ReleaseMK(), DefaultRomSize, 12);
        // Set while the bytes are still in plain order; interleaving comes after it.
        SetHeaderChecksum(plain);
        ASSERT_NO_FATAL_FAILURE(MakeCopy(interleaved ? MakeCopierDump(plain, 13) : plain, interleaved));

        const TRun run = Recover();
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        // The whole output is compared, which fixes the order too: the ROM first, then Main's
        // picture and map, then Yellow's. The map names come from the -o name, out.rom giving
        // out.main.png.
        EXPECT_EQ(run.Out, "rom: " + Std(Path("game.rom")) + "\ntime: 2023-11-14T22:13:20Z\nwritten: "
                               + Std(Path("out.rom")) + "\nwritten: " + Std(Path("out.main.png")) + "\nwritten: "
                               + Std(Path("out.main.fnt")) + "\nwritten: " + Std(Path("out.yellow.png"))
                               + "\nwritten: " + Std(Path("out.yellow.fnt")) + "\n");

        // The plain image, byte for byte what Save ROM would have written.
        EXPECT_TRUE(ReadBytes(Std(Path("out.rom"))) == expected_);
        EXPECT_EQ(ReadGlyphMap(Path("out.main.fnt")), mainMap_);
        EXPECT_EQ(ReadGlyphMap(Path("out.yellow.fnt")), yellowMap_);
        // The page name is passed to GlyphMapText apart from the map, so comparing maps does not
        // cover it; the written text is searched instead.
        const Bytes mapText = ReadBytes(Std(Path("out.main.fnt")));
        EXPECT_TRUE(Contains(std::string(mapText.begin(), mapText.end()), "file=\"out.main.png\""));
        for (FontSet set : AllFontSets) {
            const QImage page = QImage(set == FontSet::Main ? Path("out.main.png") : Path("out.yellow.png"))
                                    .convertToFormat(QImage::Format_ARGB32);
            // The set's page picture: its colours, the background transparent.
            const TBitmap32 painted = PagePicture(set, data_.FontBitmap(set));
            // A picture that could not be loaded has width 0, and the test ends here instead of
            // reading pixels outside it.
            ASSERT_EQ(page.width(), painted.Width());
            // Counted rather than asserted one by one, so a wrong page gives one failure and not
            // thousands.
            int differing = 0;
            for (int y = 0; y < FontHeight; ++y)
                for (int x = 0; x < painted.Width(); ++x)
                    differing += page.pixel(x, y) != painted.Pixel(x, y);
            EXPECT_EQ(differing, 0) << FontSetLayout(set).Name;
        }
        // Without this the second round could pass on files left by the first.
        for (const char* name : {"out.rom", "out.main.png", "out.main.fnt", "out.yellow.png", "out.yellow.fnt"})
            QFile::remove(Path(QLatin1String(name)));
        // MakeCopy adds to these members, so the second round needs them fresh.
        data_ = TFontData();
        copy_ = TRecoveryCopy();
        mainMap_ = TGlyphMap(FontSet::Main);
        yellowMap_ = TGlyphMap(FontSet::Yellow);
    }
}

TEST_F(RecoverCommandTest, AChangedOrMissingRomIsRefusedAndTheRightOneGivenWithRom)
{
    Bytes rom = MakeRom(ReleaseG(), DefaultRomSize, 14);
    ASSERT_NO_FATAL_FAILURE(MakeCopy(rom));
    WriteBytes(Std(Path("clean.rom")), rom);
    // With no maps in the copy, recover has only the ROM to write; the last line of this test
    // relies on it.
    copy_.Maps = {};
    WriteRecoveryCopy(Path("copy.recovery"), copy_);

    // The ROM changed on disk since the copy was made: one byte.
    Bytes changed = rom;
    // One flipped bit leaves the size at 524288, so only the CRC-32 can tell the files apart.
    changed[5000] ^= 0x40;
    WriteBytes(Std(Path("game.rom")), changed);
    // Taken after the test's own writes, so that a difference can only come from the run.
    const QStringList before = Entries();
    TRun run = Recover();
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "quillfont: " + Std(Path("game.rom")) + " is not the ROM file the copy was made from: it has "
                           "524288 bytes, CRC-32 " + Crc(changed) + "; the copy was made from 524288 bytes, CRC-32 "
                           + Crc(rom) + ". Give the ROM file the copy was made from with --rom ROM.\n");
    EXPECT_EQ(Entries(), before);

    // One byte longer.
    Bytes longer = rom;
    longer.push_back(0);
    WriteBytes(Std(Path("longer.rom")), longer);
    run = Recover({"--rom", Path("longer.rom")});
    EXPECT_EQ(run.Status, 2);
    EXPECT_TRUE(Contains(run.Err, "it has 524289 bytes, CRC-32 " + Crc(longer) + "; the copy was made from 524288"))
        << run.Err;

    // Gone.
    ASSERT_TRUE(QFile::remove(Path("game.rom")));
    run = Recover();
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "quillfont: Cannot open file \"" + Std(Path("game.rom"))
                           + "\". No such file or directory Give the ROM file the copy was made from with --rom ROM.\n");
    EXPECT_FALSE(QFile::exists(Path("out.rom")));

    // The same bytes under another name are accepted: size and CRC-32 decide, not the path stored
    // in the copy. The "rom:" line then names the file given.
    run = Recover({"--rom", Path("clean.rom")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(Contains(run.Out, "rom: " + Std(Path("clean.rom")) + "\n")) << run.Out;
    EXPECT_TRUE(ReadBytes(Std(Path("out.rom"))) == expected_);
    EXPECT_FALSE(QFile::exists(Path("out.main.fnt")));  // the copy holds no map
}

TEST_F(RecoverCommandTest, RefusedCopiesAndMapsWriteNothing)
{
    ASSERT_NO_FATAL_FAILURE(MakeCopy(MakeRom(ReleaseMK(), DefaultRomSize, 15)));
    // Each case starts from this untouched copy, so damage done for one does not reach the next.
    const TRecoveryCopy good = copy_;
    auto withCopy = [&](const TRecoveryCopy& copy) { WriteRecoveryCopy(Path("copy.recovery"), copy); };

    const struct {
        const char* Name;
        std::function<void()> Prepare;
        std::string Err;  // a part of the error
        bool ReadAll = false;  // refused only when writing: the ROM and the time are printed
    } cases[] = {
        {"a flipped byte",
         [&] {
             Bytes b = EncodeRecoveryCopy(good);
             // Flipped after encoding, so the checksum over the whole copy no longer fits.
             b[b.size() / 2] ^= 1;
             WriteBytes(Std(Path("copy.recovery")), b);
         },
         "quillfont: The recovery copy \"" + Std(Path("copy.recovery"))
             + "\" is damaged: its checksum does not match its content.\n"},
        {"no copy", [&] { WriteBytes(Std(Path("copy.recovery")), {'h', 'i', '\n'}); }, "\" is no recovery copy"},
        {"a damaged patch",
         [&] {
             TRecoveryCopy copy = good;
             // Flipped before encoding: the copy gets a matching checksum of its own, and the
             // damage shows only in the patch's CRC32.
             copy.Patch[copy.Patch.size() / 2] ^= 1;
             withCopy(copy);
         },
         ": The patch is damaged: its own CRC32 does not match.\n"},
        {"a map that does not parse",
         [&] {
             TRecoveryCopy copy = good;
             // The negative width stands on the second line of the map's text, hence the ":2:" in
             // the expected error.
             copy.Maps[1] = "info face=\"Yellow\"\nchar id=65 x=7 width=-1 xadvance=3\n";
             withCopy(copy);
         },
         "quillfont: " + Std(Path("copy.recovery")) + " (Yellow map):2: width is negative\n"},
        {"a map of the other set",
         [&] {
             TRecoveryCopy copy = good;
             copy.Maps[0] = copy.Maps[1];
             withCopy(copy);
         },
         "quillfont: " + Std(Path("copy.recovery")) + " (Main map): it names the Yellow set\n"},
        {"the output is a folder", [&] { withCopy(good); QDir().mkpath(Path("out.rom")); },
         "quillfont: Cannot create file \"" + Std(Path("out.rom")) + "\". Is a directory\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Must come before the listing, since some cases write files. The folder made by the last
        // case stays, so that case has to remain last and the runs after the loop use o.rom.
        c.Prepare();
        const QStringList before = Entries();
        const TRun run = Recover();
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, c.ReadAll ? "rom: " + Std(Path("game.rom")) + "\ntime: 2023-11-14T22:13:20Z\n" : std::string());
        EXPECT_TRUE(Contains(run.Err, c.Err)) << run.Err;
        // For the folder case this also means that no map is left beside a ROM that could not be
        // written.
        EXPECT_EQ(Entries(), before);
    }

    // A wrong command line gives status 1, whereas input that is refused gives 2.
    const TRun usage = Quillfont({"recover", Path("copy.recovery")});
    EXPECT_EQ(usage.Status, 1);
    EXPECT_TRUE(Contains(usage.Err, "quillfont: recover needs -o OUT")) << usage.Err;
    const TRun twoCopies = Quillfont({"recover", Path("copy.recovery"), Path("game.rom"), "-o", Path("o.rom")});
    EXPECT_EQ(twoCopies.Status, 1);
    const TRun missing = Quillfont({"recover", Path("none.recovery"), "-o", Path("o.rom")});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_TRUE(Contains(missing.Err, "Cannot open file \"" + Std(Path("none.recovery")) + "\"")) << missing.Err;
}

TEST_F(RecoverCommandTest, PixelsNoRomHoldsAreListedAndTheRestIsWritten)
{
    const Bytes rom = MakeRom(ReleaseMK(), DefaultRomSize, 16);
    ASSERT_NO_FATAL_FAILURE(MakeCopy(rom));
    // Painted on duplicates: data_ and expected_ still describe the ROM without these two changes.
    TBitmap32 main = data_.FontBitmap(FontSet::Main);
    TBitmap32 yellow = data_.FontBitmap(FontSet::Yellow);
    yellow.SetPixel(5, 6, Color32(1, 2, 3));
    main.SetPixel(8, 1, (main.Pixel(8, 1) & 0x00FFFFFF) | 0x80000000);  // its code, half alpha: a ROM holds its code
    StoreRecoveryImage(copy_, data_, main, yellow);
    WriteRecoveryCopy(Path("copy.recovery"), copy_);

    // -q silences the "rom:", "time:" and "written:" lines, but the list of pixels still goes to
    // the error output and the status is 3.
    const TRun run = Recover({"-q"});
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "quillfont: " + Std(Path("copy.recovery"))
                           + ": 1 pixel has a colour without a code, which no ROM image holds; " + Std(Path("out.rom"))
                           + " has the codes the ROM had there (the maps' page pictures show the colours)\n"
                             "  font set Yellow, column 5, row 6: #010203\n");
    // The ROM as a save would write it with that pixel as the ROM had it.
    EXPECT_TRUE(ReadBytes(Std(Path("out.rom"))) == expected_);
    const QImage page = QImage(Path("out.yellow.png")).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(page.pixel(5, 6), Color32(1, 2, 3));
    EXPECT_EQ(QImage(Path("out.main.png")).convertToFormat(QImage::Format_ARGB32).pixel(8, 1),
              PagePicture(FontSet::Main, main).Pixel(8, 1));
}

} // namespace
