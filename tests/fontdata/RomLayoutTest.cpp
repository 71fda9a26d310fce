// The two file layouts (plain, a copier's interleaved dump) and the header
// checksum rule, through real files: what a load finds and what a save
// writes back.
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"
#include "support/RomFactory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class TChecksum { Valid, Invalid, OddLength };

// Pixels the save tables paint: both sets, both halves of a byte.
struct TEdit {
    FontSet Set;
    int Column, Row;
};
const TEdit kEdits[] = {{FontSet::Main, 10, 2}, {FontSet::Main, 391, 6}, {FontSet::Yellow, 0, 0}, {FontSet::Yellow, 201, 4}};

// The code an edit paints: one the byte does not hold yet, so every edit
// changes a byte (and the checksum's sum).
int NewCode(int old) { return old == 7 ? 8 : 7; }

// Applies the edits to the image's bytes directly, as the expected result.
Bytes EditBytes(Bytes image, const TRelease& release)
{
    for (const TEdit& e : kEdits)
        SetFontNibble(image, release, e.Set, e.Column, e.Row,
                      NewCode(FontNibble(image, release, e.Set, e.Column, e.Row)));
    return image;
}

void EditBitmaps(TFontData& data)
{
    for (const TEdit& e : kEdits) {
        TBitmap32& bmp = data.FontBitmap(e.Set);
        bmp.SetPixel(e.Column, e.Row, GetColor(NewCode(*GetColorHEX(bmp.Pixel(e.Column, e.Row)))));
    }
}

struct TSaveCase {
    const char* Name;
    bool Interleaved;
    TChecksum Checksum;
    bool Edit;
};

void PrintTo(const TSaveCase& c, std::ostream* os) { *os << c.Name; }

class RomLayoutSave : public ::testing::TestWithParam<TSaveCase> {};

TEST_P(RomLayoutSave, WritesTheFileBackInItsLayoutWithTheChecksumRule)
{
    const TSaveCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TRelease& release = c.Interleaved ? ReleaseG() : ReleaseMK();
    // Interleaved images are whole blocks (512 KiB); the odd-length image is
    // one byte longer.
    Bytes plain = MakeRom(release, DefaultRomSize + (c.Checksum == TChecksum::OddLength ? 1 : 0), 300);
    if (c.Checksum == TChecksum::OddLength) {
        // What a sum that ignored the odd length would take as valid.
        Bytes even(plain.begin(), plain.end() - 1);
        SetHeaderChecksum(even);
        plain[398] = even[398];
        plain[399] = even[399];
    } else {
        SetHeaderChecksum(plain, c.Checksum == TChecksum::Valid);
    }
    const Bytes file = c.Interleaved ? MakeCopierDump(plain, 301) : plain;
    const QString in = dir.filePath(QStringLiteral("in.rom")), out = dir.filePath(QStringLiteral("out.rom"));
    WriteBytes(in.toStdString(), file);

    TFontData data;
    ASSERT_EQ(LoadFont(data, in).Outcome, TLoadOutcome::Loaded);
    EXPECT_EQ(data.Layout(), c.Interleaved ? TRomLayout::Interleaved : TRomLayout::Plain);
    EXPECT_EQ(data.CopierHeader(), c.Interleaved ? Bytes(file.begin(), file.begin() + 512) : Bytes());
    EXPECT_EQ(data.ChecksumValidAtOpen(), c.Checksum == TChecksum::Valid);
    EXPECT_TRUE(data.RomImage() == plain);
    EXPECT_TRUE(data.OpenedImage() == plain);
    EXPECT_EQ(data.RomSerial(), release.Serial);

    if (c.Edit)
        EditBitmaps(data);
    WriteFont(data, out);

    Bytes expectedPlain = c.Edit ? EditBytes(plain, release) : plain;
    if (c.Checksum == TChecksum::Valid) {
        SetHeaderChecksum(expectedPlain);
        if (c.Edit) {
            EXPECT_NE(HeaderChecksumOf(expectedPlain), HeaderChecksumOf(plain));  // the rule is exercised
        }
    }
    const Bytes saved = ReadBytes(out.toStdString());
    ASSERT_EQ(saved.size(), file.size());
    if (c.Interleaved) {
        EXPECT_TRUE(Bytes(saved.begin(), saved.begin() + 512) == Bytes(file.begin(), file.begin() + 512));
        EXPECT_TRUE(UndumpCopierDump(saved) == expectedPlain);
    } else {
        EXPECT_TRUE(saved == expectedPlain);
    }
    EXPECT_TRUE(saved == (c.Interleaved ? MakeCopierDump(expectedPlain, 301) : expectedPlain));
    EXPECT_TRUE(RomFileBytes(data) == saved);
    EXPECT_TRUE(data.RomImage() == expectedPlain);
    EXPECT_TRUE(data.OpenedImage() == plain) << "a save changed the image as opened";

    // The saved file opens the same way, its checksum in the same state.
    TFontData again;
    ASSERT_EQ(LoadFont(again, out).Outcome, TLoadOutcome::Loaded);
    EXPECT_EQ(again.Layout(), data.Layout());
    EXPECT_EQ(again.ChecksumValidAtOpen(), c.Checksum == TChecksum::Valid);
}

INSTANTIATE_TEST_SUITE_P(
    RomLayout, RomLayoutSave,
    ::testing::Values(TSaveCase{"PlainValidChecksum", false, TChecksum::Valid, true},
                      TSaveCase{"PlainInvalidChecksum", false, TChecksum::Invalid, true},
                      TSaveCase{"PlainOddLength", false, TChecksum::OddLength, true},
                      TSaveCase{"PlainValidChecksumNoEdit", false, TChecksum::Valid, false},
                      TSaveCase{"InterleavedValidChecksum", true, TChecksum::Valid, true},
                      TSaveCase{"InterleavedInvalidChecksum", true, TChecksum::Invalid, true},
                      TSaveCase{"InterleavedValidChecksumNoEdit", true, TChecksum::Valid, false}),
    [](const ::testing::TestParamInfo<TSaveCase>& info) { return std::string(info.param.Name); });

// Files at the edges of the interleaved shape, each loaded over a good plain
// image of release G: a refusal must leave everything of that image.
TEST(RomLayout, DetectionTakesOnlyWhatItShould)
{
    const Bytes mk = MakeRom(ReleaseMK(), DefaultRomSize, 310);
    const Bytes dump = MakeCopierDump(mk, 311);

    Bytes unevenBlocks = dump;
    unevenBlocks.push_back(0);
    Bytes noMarks = dump;
    noMarks[9] = 0xBC;
    Bytes unknownSerial = mk;
    unknownSerial[SerialOffset] ^= 0x20;
    // Recognised as plain and shaped like a dump, marks included.
    Bytes plainWithMarks = MakeRom(ReleaseMK(), DefaultRomSize + 512, 312);
    plainWithMarks[8] = 0xAA;
    plainWithMarks[9] = 0xBB;
    // 27 blocks hold the serial but end before the fonts.
    const Bytes shortDump = MakeCopierDump(Bytes(mk.begin(), mk.begin() + 27 * 16384), 313);

    const struct {
        const char* Name;
        Bytes File;
        const char* Outcome;  // "Loaded", "WrongRom" or "EInputError"
        TRomLayout Layout;    // when loaded
    } cases[] = {
        {"blocks do not divide evenly", unevenBlocks, "WrongRom", {}},
        {"no 0xAA 0xBB at bytes 8 and 9", noMarks, "WrongRom", {}},
        {"de-interleaved serial unknown", MakeCopierDump(unknownSerial, 314), "WrongRom", {}},
        {"header only", Bytes(dump.begin(), dump.begin() + 512), "WrongRom", {}},
        {"plain image with the marks", plainWithMarks, "Loaded", TRomLayout::Plain},
        {"dump too short for the fonts", shortDump, "EInputError", {}},
        {"dump", dump, "Loaded", TRomLayout::Interleaved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes good = MakeRom(ReleaseG(), DefaultRomSize, 315);
        SetHeaderChecksum(good);
        TFontData data;
        ASSERT_EQ(LoadFontFromImage(data, good).Outcome, TLoadOutcome::Loaded);
        const TFontData before = data;

        std::string outcome;
        TLoadResult result;
        try {
            result = LoadFontFromImage(data, c.File);
            outcome = result.Outcome == TLoadOutcome::Loaded ? "Loaded" : "WrongRom";
        } catch (const EInputError&) {
            outcome = "EInputError";
        }
        ASSERT_EQ(outcome, c.Outcome);
        if (outcome == "Loaded") {
            EXPECT_TRUE(data.Loaded());
            EXPECT_EQ(data.Layout(), c.Layout);
            EXPECT_EQ(data.FontOffset(FontSet::Main), ReleaseMK().MainFontOffset);
            EXPECT_TRUE(data.RomImage() == (c.Layout == TRomLayout::Plain ? c.File : mk));
            continue;
        }
        // A refusal leaves the good load whole; WrongRom describes the
        // refused file (its plain reading) in the result instead.
        EXPECT_TRUE(data.Loaded());
        if (outcome == "WrongRom") {
            EXPECT_EQ(result.Details, DescribeUnrecognisedImage(c.File));
            EXPECT_EQ(result.Serial, ReadSerialText(c.File));
        }
        EXPECT_TRUE(data.RomImage() == good);
        EXPECT_TRUE(data.OpenedImage() == before.OpenedImage());
        EXPECT_EQ(data.Layout(), TRomLayout::Plain);
        EXPECT_TRUE(data.CopierHeader().empty());
        EXPECT_TRUE(data.ChecksumValidAtOpen());
        EXPECT_EQ(data.FontOffset(FontSet::Main), before.FontOffset(FontSet::Main));
        EXPECT_EQ(data.FontOffset(FontSet::Yellow), before.FontOffset(FontSet::Yellow));
        EXPECT_TRUE(data.FontBitmap(FontSet::Main) == before.FontBitmap(FontSet::Main));
        EXPECT_TRUE(data.FontBitmap(FontSet::Yellow) == before.FontBitmap(FontSet::Yellow));
    }
}

TEST(RomLayout, InterleaveAndChecksumMatchTheIndependentOnes)
{
    Bytes plain = MakeRom(ReleaseMK(), 3 * 16384, 320);
    const Bytes dump = MakeCopierDump(plain, 321);
    ASSERT_TRUE(HasInterleavedShape(dump));
    EXPECT_TRUE(Deinterleave(dump) == plain);
    EXPECT_TRUE(Interleave(Bytes(dump.begin(), dump.begin() + 512), plain) == dump);

    // Sums that wrap, and the words' byte order: 0x0102 is not 0x0201.
    struct TSumCase {
        std::size_t Size;
        std::uint8_t Fill;
    };
    for (const TSumCase& c : {TSumCase{512, 0xFF}, TSumCase{514, 0x01}, TSumCase{1024, 0xFF}, TSumCase{70000, 0xFE}}) {
        Bytes image(c.Size, c.Fill);
        if (c.Size >= 516) {
            image[514] = 0x01;
            image[515] = 0x02;
        }
        EXPECT_TRUE(HasHeaderChecksum(image)) << c.Size;
        EXPECT_EQ(ComputeHeaderChecksum(image), HeaderChecksumOf(image)) << c.Size;
        SetHeaderChecksum(image);
        EXPECT_TRUE(HeaderChecksumValid(image)) << c.Size;
    }
    for (std::size_t size : {std::size_t(0), std::size_t(400), std::size_t(511), std::size_t(1025)})
        EXPECT_FALSE(HasHeaderChecksum(Bytes(size))) << size;

    // Random images of many lengths: the sum must wrap the same way however
    // many words there are.
    std::mt19937 rng(42);
    for (std::size_t tail : {std::size_t(0), std::size_t(2), std::size_t(4), std::size_t(6)})
        for (std::size_t steps : {std::size_t(0), std::size_t(1), std::size_t(255), std::size_t(256), std::size_t(513)}) {
            Bytes image(512 + 8 * steps + tail);
            for (auto& b : image)
                b = std::uint8_t(rng());
            EXPECT_EQ(ComputeHeaderChecksum(image), HeaderChecksumOf(image)) << steps << " steps, tail " << tail;
        }
}

} // namespace
