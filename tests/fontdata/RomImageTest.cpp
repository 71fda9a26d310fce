// ROM images in memory: recognising the release, decoding both font sets,
// encoding them back, and what is kept when an image is refused.
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"
#include "support/RomFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// Two pixels to a byte: 392 columns by 7 rows are 2744 pixels, so 1372 bytes. Yellow has 368
// columns by 7 rows, so 1288 bytes. Written as numbers, so that they do not follow the layout code
// under test.
constexpr int MainBytes = 1372;
constexpr int YellowBytes = 1288;

// What a release must look like, in literals independent of ReleaseMK() and ReleaseG(): the serial
// as raw bytes, the same bytes as hex digits, and where each set begins in the image.
struct TReleaseCase {
    const char* Name;
    std::array<std::uint8_t, 7> Serial;
    const char* SerialText;
    int MainOffset, YellowOffset;
};

// In both releases Yellow begins 1456 bytes after Main: 1372 bytes of Main, then a gap of 84.
const TReleaseCase kReleases[] = {
    {"MK", {0x4D, 0x4B, 0x2D, 0x31, 0x35, 0x36, 0x39}, "4D4B2D31353639", 450622, 452078},
    {"G", {0x47, 0x2D, 0x34, 0x31, 0x33, 0x32, 0x20}, "472D3431333220", 449864, 451320},
};

// Random bytes with the serial written in by hand (not through the factory).
std::vector<std::uint8_t> ImageWithSerial(const std::array<std::uint8_t, 7>& serial, std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> image = MakeRom(ReleaseMK(), size, seed, TFontFill::AllCodes);
    // Stops at the end of the image, so a size inside the serial gets just the bytes that fit: at
    // 388 one byte is written, at 387 none.
    for (std::size_t i = 0; i < serial.size() && 387 + i < size; ++i)
        image[387 + i] = serial[i];
    return image;
}

// The colour a pixel must have after decoding, read straight from the bytes.
TColor32 StoredPixel(const std::vector<std::uint8_t>& image, int offset, int width, int x, int y)
{
    // Pixels are numbered along the rows, and an even number is the high half of its byte. At
    // width 392, column 5 of row 3 is pixel 1181, so it is the low half of byte 590.
    const int p = y * width + x;
    const std::uint8_t byte = image[std::size_t(offset + p / 2)];
    return GetColor(p % 2 == 0 ? byte >> 4 : byte & 15);
}

TEST(RomImage, BothReleasesAreRecognisedWithTheirOffsets)
{
    for (const auto& r : kReleases) {
        SCOPED_TRACE(r.Name);
        const auto image = ImageWithSerial(r.Serial, DefaultRomSize, 42);
        // A new object for each release, so nothing of the first load can stand in for the second.
        TFontData data;
        ASSERT_EQ(LoadFontFromImage(data, image).Outcome, TLoadOutcome::Loaded);
        EXPECT_TRUE(data.Loaded());
        EXPECT_EQ(data.RomSerial(), r.SerialText);
        EXPECT_EQ(data.FontOffset(FontSet::Main), r.MainOffset);
        EXPECT_EQ(data.FontOffset(FontSet::Yellow), r.YellowOffset);
        EXPECT_EQ(data.RomImage(), image);
        // Both sets have 7 rows and differ in width. Each pixel is checked against the raw bytes,
        // through a calculation that does not use the decoder.
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 392; ++x)
                ASSERT_EQ(data.FontBitmap(FontSet::Main).Pixel(x, y), StoredPixel(image, r.MainOffset, 392, x, y)) << x << "," << y;
            for (int x = 0; x < 368; ++x)
                ASSERT_EQ(data.FontBitmap(FontSet::Yellow).Pixel(x, y), StoredPixel(image, r.YellowOffset, 368, x, y)) << x << "," << y;
        }
    }
}

TEST(RomImage, NearMissSerialsAreRefused)
{
    struct TNearMiss {
        std::array<std::uint8_t, 7> Serial;
    };
    // All but one differ from a release's serial in a single byte. The exception has 0x6D 0x6B for
    // 0x4D 0x4B, the same letters in lower case, so the comparison must respect case. The variants
    // of G's final 0x20 show that it is compared like the other bytes and not dropped as a
    // trailing space.
    const TNearMiss cases[] = {
        {{0x47, 0x2D, 0x34, 0x31, 0x33, 0x32, 0x00}}, {{0x47, 0x2D, 0x34, 0x31, 0x33, 0x32, 0x21}},
        {{0x47, 0x2D, 0x34, 0x31, 0x33, 0x32, 0x02}}, {{0x47, 0x2D, 0x34, 0x31, 0x33, 0x32, 0x30}},
        {{0x4D, 0x4B, 0x2D, 0x31, 0x35, 0x36, 0x20}}, {{0x6D, 0x6B, 0x2D, 0x31, 0x35, 0x36, 0x39}},
        {{0x00, 0x4B, 0x2D, 0x31, 0x35, 0x36, 0x39}},
    };
    for (const auto& c : cases) {
        const auto image = ImageWithSerial(c.Serial, DefaultRomSize, 7);
        TFontData data;
        const TLoadResult result = LoadFontFromImage(data, image);
        EXPECT_EQ(result.Outcome, TLoadOutcome::WrongRom) << result.Serial;
        EXPECT_FALSE(data.Loaded());
        // A refusal still reports what it found: seven bytes as two hex digits each.
        EXPECT_EQ(result.Serial.size(), 14u);
    }
}

TEST(RomImage, FilesTooShortForTheSerialAreWrongRom)
{
    // The serial takes bytes 387 to 393. At 387 bytes none of it is there, at 388 one byte, and at
    // 393 six of the seven. Those six match a release and must still not be enough.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(387), std::size_t(388), std::size_t(393)}) {
        for (const auto& r : kReleases) {
            const auto image = ImageWithSerial(r.Serial, size, 3);
            // Makes sure that the factory kept to the tiny size; otherwise the outcomes below
            // would say nothing about short files.
            ASSERT_EQ(image.size(), size);
            TFontData data;
            const TLoadResult result = LoadFontFromImage(data, image);
            EXPECT_EQ(result.Outcome, TLoadOutcome::WrongRom) << r.Name << " size " << size;
            EXPECT_FALSE(data.Loaded());
            EXPECT_TRUE(data.RomImage().empty());
            // Two hex digits for each serial byte the file holds.
            EXPECT_EQ(result.Serial.size(), size <= 387 ? 0 : 2 * (size - 387)) << size;
            // The load's text and the public description come out the same for the same bytes, so
            // a caller may use either.
            EXPECT_EQ(result.Details, DescribeUnrecognisedImage(image));
        }
    }
}

TEST(RomImage, ByteHighHalfIsTheLeftPixel)
{
    // One stored byte and the two colours it decodes to. The halves differ in each case, so
    // swapped halves show.
    struct TByteCase {
        std::uint8_t Byte;
        TColor32 Left, Right;
    };
    // 0x3F is code 3 on the left and code 15 on the right, 0x0C is 0 and 12, and 0x91 is 9 and 1.
    const TByteCase cases[] = {
        {0x3F, Color32(166, 65, 33), Color32(232, 228, 232)},
        {0x0C, Color32(0, 0, 255), Color32(232, 228, 0)},
        {0x91, Color32(199, 196, 166), Color32(0, 0, 0)},
    };
    for (const auto& r : kReleases) {
        for (const auto& c : cases) {
            auto image = ImageWithSerial(r.Serial, DefaultRomSize, 5);
            // Main: first byte of row 0. Yellow: last byte of row 2 (columns 366-367).
            image[std::size_t(r.MainOffset)] = c.Byte;
            // A Yellow row is 184 bytes, so this is byte 551 of the set. An odd byte at the end of
            // a later row catches a wrong row length, which byte 0 of Main cannot.
            image[std::size_t(r.YellowOffset + 2 * 184 + 183)] = c.Byte;
            TFontData data;
            ASSERT_EQ(LoadFontFromImage(data, image).Outcome, TLoadOutcome::Loaded);
            EXPECT_EQ(data.FontBitmap(FontSet::Main).Pixel(0, 0), c.Left) << r.Name << std::hex << " byte " << int(c.Byte);
            EXPECT_EQ(data.FontBitmap(FontSet::Main).Pixel(1, 0), c.Right) << r.Name << std::hex << " byte " << int(c.Byte);
            EXPECT_EQ(data.FontBitmap(FontSet::Yellow).Pixel(366, 2), c.Left) << r.Name << std::hex << " byte " << int(c.Byte);
            EXPECT_EQ(data.FontBitmap(FontSet::Yellow).Pixel(367, 2), c.Right) << r.Name << std::hex << " byte " << int(c.Byte);
        }
    }
}

// One run of the parameterised test: the release, which codes fill the sets, and the seed for the
// image.
struct TIdentityCase {
    bool Mk;
    TFontFill Fill;
    std::uint32_t Seed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TIdentityCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const TIdentityCase& c, std::ostream* os)
{
    *os << (c.Mk ? "MK" : "G") << (c.Fill == TFontFill::AllCodes ? " all codes" : " palette codes") << " seed " << c.Seed;
}

// Needs no set-up of its own; it exists to carry the parameter.
class OpenThenEncode : public ::testing::TestWithParam<TIdentityCase> {};

TEST_P(OpenThenEncode, GivesTheSameBytes)
{
    const auto& c = GetParam();
    const auto image = MakeRom(c.Mk ? ReleaseMK() : ReleaseG(), DefaultRomSize, c.Seed, c.Fill);
    TFontData data;
    ASSERT_EQ(LoadFontFromImage(data, image).Outcome, TLoadOutcome::Loaded);
    // No pixel was changed, so encoding has to put back the bytes that were there. This holds just
    // as long as each code decodes to a colour of its own.
    EncodeFontSets(data);
    EXPECT_TRUE(data.RomImage() == image);
}

// Each release runs with palette codes once and with all codes twice. The second kind also sends
// the six unused codes through, whose colours are not in the palette.
INSTANTIATE_TEST_SUITE_P(RomImage, OpenThenEncode,
                         ::testing::Values(TIdentityCase{true, TFontFill::PaletteCodes, 1},
                                           TIdentityCase{false, TFontFill::PaletteCodes, 2},
                                           TIdentityCase{true, TFontFill::AllCodes, 3},
                                           TIdentityCase{false, TFontFill::AllCodes, 4},
                                           TIdentityCase{true, TFontFill::AllCodes, 5},
                                           TIdentityCase{false, TFontFill::AllCodes, 6}));

TEST(RomImage, EveryByteValueSurvivesOpenAndEncode)
{
    auto image = MakeRom(ReleaseG(), DefaultRomSize, 9);
    for (int v = 0; v < 256; ++v) {
        // The 256 values are all pairs of left and right codes. In Main they fill bytes 0 to 255
        // of the set.
        image[std::size_t(ReleaseG().MainFontOffset + v)] = std::uint8_t(v);
        // Bytes 1000 to 1255 of Yellow, which still fit in its 1288, so the later rows are covered
        // as well.
        image[std::size_t(ReleaseG().YellowFontOffset + 1000 + v)] = std::uint8_t(v);
    }
    TFontData data;
    ASSERT_EQ(LoadFontFromImage(data, image).Outcome, TLoadOutcome::Loaded);
    EncodeFontSets(data);
    EXPECT_TRUE(data.RomImage() == image);
}

TEST(RomImage, EncodePutsEachPixelInItsHalfByte)
{
    // A pixel and the place where it must be stored, worked out by hand.
    struct TPixelCase {
        FontSet Set;
        int X, Y;
        int ByteIndex;  // within the set
        bool High;
    };
    // A row takes 196 bytes in Main and 184 in Yellow. Column 200 of row 4 in Yellow is therefore
    // byte 4 * 184 + 100 = 836, and as an even column it is the high half. Columns 391 and 367 of
    // row 6 are the last half bytes of their sets.
    const TPixelCase cases[] = {
        {FontSet::Main, 0, 0, 0, true},   {FontSet::Main, 1, 0, 0, false},    {FontSet::Main, 5, 3, 3 * 196 + 2, false},
        {FontSet::Main, 391, 6, 1371, false}, {FontSet::Yellow, 0, 1, 184, true}, {FontSet::Yellow, 367, 6, 1287, false}, {FontSet::Yellow, 200, 4, 4 * 184 + 100, true},
    };
    for (const auto& r : {ReleaseMK(), ReleaseG()}) {
        TFontData data;
        ASSERT_EQ(LoadFontFromImage(data, MakeRom(r, DefaultRomSize, 12)).Outcome, TLoadOutcome::Loaded);
        for (const auto& c : cases) {
            const std::size_t at = std::size_t(data.FontOffset(c.Set) + c.ByteIndex);
            // Read again for each case, because edits add up: the first two cases share byte 0,
            // and the second must find the first one's new high half in it.
            const std::uint8_t before = data.RomImage()[at];
            const int old = c.High ? before >> 4 : before & 15;
            // A code that differs from the stored one, so that an encode which does nothing cannot
            // pass.
            const int code = old == 7 ? 8 : 7;
            data.FontBitmap(c.Set).SetPixel(c.X, c.Y, GetColor(code));
            EncodeFontSets(data);
            // The other half keeps its old value. With 0x3F before and code 7, the high half gives
            // 0x7F and the low half 0x37.
            const std::uint8_t expected = c.High ? std::uint8_t((code << 4) | (before & 15)) : std::uint8_t((before & 0xF0) | code);
            EXPECT_EQ(data.RomImage()[at], expected) << "set " << int(c.Set) << " pixel " << c.X << "," << c.Y;
        }
    }
}

TEST(RomImage, BytesOutsideTheSetsAreNeverWritten)
{
    for (const auto& r : kReleases) {
        SCOPED_TRACE(r.Name);
        const auto original = ImageWithSerial(r.Serial, DefaultRomSize, 21);
        TFontData data;
        ASSERT_EQ(LoadFontFromImage(data, original).Outcome, TLoadOutcome::Loaded);
        // The seed is fixed, so a failing round can be repeated.
        std::mt19937 rng(4);
        // The rounds work on the same object, so an encode also has to leave the rest alone when
        // it follows an earlier one.
        for (int round = 0; round < 3; ++round) {
            for (FontSet set : AllFontSets) {
                TBitmap32& bmp = data.FontBitmap(set);
                // Palette colours alone, since a colour without a code would make the encode
                // throw.
                for (int i = 0; i < bmp.Width() * bmp.Height(); ++i)
                    bmp.Bits()[i] = Palette[rng() % Palette.size()].Color;
            }
            EncodeFontSets(data);
            ASSERT_EQ(data.RomImage().size(), original.size());
            int outside = 0;
            for (std::size_t i = 0; i < original.size(); ++i) {
                // Both ranges include their first byte and exclude the one past the end, so a
                // write one byte too far counts as outside.
                const bool inMain = i >= std::size_t(r.MainOffset) && i < std::size_t(r.MainOffset + MainBytes);
                const bool inYellow = i >= std::size_t(r.YellowOffset) && i < std::size_t(r.YellowOffset + YellowBytes);
                if (inMain || inYellow)
                    continue;
                ++outside;
                ASSERT_EQ(data.RomImage()[i], original[i]) << "byte " << i << " round " << round;
            }
            // Shows that the loop looked at all it should: 524288 - 1372 - 1288 = 521628 bytes.
            EXPECT_EQ(outside, int(original.size()) - MainBytes - YellowBytes);
            // The 84 bytes between the sets, named on their own.
            for (int i = r.MainOffset + MainBytes; i < r.YellowOffset; ++i)
                ASSERT_EQ(data.RomImage()[std::size_t(i)], original[std::size_t(i)]) << "gap byte " << i;
            // Without this the loop above would pass by doing nothing if the two sets touched.
            EXPECT_EQ(r.YellowOffset - (r.MainOffset + MainBytes), 84);
        }
    }
}

// An image that loaded, with one pixel early in the Main set changed so that
// a partial encode would show in RomImage.
class EncodeFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LoadFontFromImage(data, MakeRom(ReleaseMK(), DefaultRomSize, 31)).Outcome, TLoadOutcome::Loaded);
        // Picks a code other than the one stored in the high half of Main's first byte, so writing
        // that byte would change the image.
        const int code = (data.RomImage()[std::size_t(data.FontOffset(FontSet::Main))] >> 4) == 3 ? 4 : 3;
        data.FontBitmap(FontSet::Main).SetPixel(0, 0, GetColor(code));
        // The image as it is before an encode is tried; the pixel set above is in the bitmap but
        // not yet in these bytes.
        before.assign(data.RomImage().begin(), data.RomImage().end());
    }
    TFontData data;
    std::vector<std::uint8_t> before;
};

TEST_F(EncodeFailure, NamesTheSetColumnRowAndColourOfThePixel)
{
    // The first is one unit of blue away from code 12, so it also shows that a near colour is not
    // quietly replaced. The second is used for the neighbour, to tell the two apart in the error.
    const TColor32 stray = Color32(232, 228, 1), other = Color32(1, 2, 3);
    // The message gains this line in front when neither pixel of the byte has a code.
    const std::string both = "'$' is not a valid integer value\n";
    struct TCase {
        FontSet Set;
        int X, Y;
        bool NeighbourToo;  // the other pixel of the byte has no code either
        std::string Text;
    };
    // Columns 10 and 11 are the two halves of one byte, so each half is tried alone. The rest
    // reach Yellow, its last byte and the very first byte of Main.
    const TCase cases[] = {
        {FontSet::Main, 10, 2, false, "Cannot save: font set Main, column 10, row 2 (font columns count from 0) has the colour #E8E401, which is not in the palette."},
        {FontSet::Main, 11, 2, false, "Cannot save: font set Main, column 11, row 2 (font columns count from 0) has the colour #E8E401, which is not in the palette."},
        {FontSet::Yellow, 366, 6, false, "Cannot save: font set Yellow, column 366, row 6 (font columns count from 0) has the colour #E8E401, which is not in the palette."},
        {FontSet::Yellow, 100, 5, true, both + "Cannot save: font set Yellow, column 100, row 5 (font columns count from 0) has the colour #E8E401, which is not in the palette."},
        {FontSet::Main, 0, 0, true, both + "Cannot save: font set Main, column 0, row 0 (font columns count from 0) has the colour #E8E401, which is not in the palette."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TBitmap32& bmp = data.FontBitmap(c.Set);
        // Taken after SetUp and put back at the end of the case, so one case's stray pixels do not
        // reach the next while the pixel that SetUp changed stays.
        const TBitmap32 kept = bmp;
        bmp.SetPixel(c.X, c.Y, stray);
        // X ^ 1 is the other column of the same byte: 100 gives 101 and 0 gives 1. In both such
        // cases the named pixel is the left one, so the error must report the left pixel's
        // position and colour.
        if (c.NeighbourToo)
            bmp.SetPixel(c.X ^ 1, c.Y, other);
        try {
            EncodeFontSets(data);
            ADD_FAILURE() << "no error";
        } catch (const EUncodedPixel& e) {
            EXPECT_EQ(e.what(), c.Text);
            EXPECT_EQ(e.Pixel.Set, c.Set);
            EXPECT_EQ(e.Pixel.Column, c.X);
            EXPECT_EQ(e.Pixel.Row, c.Y);
            EXPECT_EQ(e.Pixel.Color, stray);
        }
        // Holds even for the stray pixel in Yellow's last byte, so nothing of the sets reaches the
        // image unless all of it can be encoded.
        EXPECT_TRUE(data.RomImage() == before);
        bmp = kept;
    }
}

TEST(RomImage, EncodingWithoutARecognisedImageIsAnInternalError)
{
    // Nothing was loaded, so there is no image to encode into. The failed call must not create one
    // either.
    TFontData fresh;
    EXPECT_THROW(EncodeFontSets(fresh), EInternalError);
    EXPECT_TRUE(fresh.RomImage().empty());

    // A good load, then a refused one: the refused file is never the image
    // the offsets are used on; the save encodes into the good image.
    TFontData data;
    // A wrong ROM keeps the good image, its offsets and its sets together, so encoding afterwards
    // gives the good bytes again.
    const std::vector<std::uint8_t> good = MakeRom(ReleaseMK(), DefaultRomSize, 32);
    ASSERT_EQ(LoadFontFromImage(data, good).Outcome, TLoadOutcome::Loaded);
    const std::vector<std::uint8_t> refused(1000, 0x11);
    ASSERT_EQ(LoadFontFromImage(data, refused).Outcome, TLoadOutcome::WrongRom);
    EXPECT_NO_THROW(EncodeFontSets(data));
    EXPECT_TRUE(data.RomImage() == good);
}

TEST_F(EncodeFailure, TransparentPixelsEncodeByColorAlone)
{
    data.FontBitmap(FontSet::Main).SetPixel(2, 1, 0);                             // the first pen colour
    data.FontBitmap(FontSet::Main).SetPixel(3, 1, Color32(199, 196, 166, 0));     // code 9, alpha 0
    EncodeFontSets(data);
    // Row 1 of Main begins at byte 196, and columns 2 and 3 are its second byte. Code 1 in the
    // high half and code 9 in the low half give 0x19.
    EXPECT_EQ(data.RomImage()[std::size_t(data.FontOffset(FontSet::Main) + 196 + 1)], 0x19);
}

TEST(RomImage, UncodedPixelsAreListedMainFirstInStorageOrder)
{
    TFontData data;
    ASSERT_EQ(LoadFontFromImage(data, MakeRom(ReleaseMK(), DefaultRomSize, 40, TFontFill::AllCodes)).Outcome, TLoadOutcome::Loaded);
    // The image was filled with all codes, so this also shows that the colours of the six unused
    // codes count as coded.
    EXPECT_TRUE(FindUncodedPixels(data).empty());
    // Yellow is marked first and row 2 before row 1, so a list in the order of the edits would
    // fail.
    data.FontBitmap(FontSet::Yellow).SetPixel(3, 0, Color32(1, 1, 1));
    data.FontBitmap(FontSet::Main).SetPixel(5, 2, Color32(2, 2, 2));
    data.FontBitmap(FontSet::Main).SetPixel(390, 1, Color32(3, 3, 3));
    data.FontBitmap(FontSet::Main).SetPixel(6, 2, Color32(232, 228, 232, 0));  // coded: alpha does not count
    const auto found = FindUncodedPixels(data);
    // An ASSERT, because the loop below indexes `expected` by the length of `found`.
    ASSERT_EQ(found.size(), 3u);
    // Sets come before rows and rows before columns: column 390 of row 1 precedes column 5 of row
    // 2, although its column is higher.
    const TUncodedPixel expected[] = {{FontSet::Main, 390, 1, Color32(3, 3, 3)}, {FontSet::Main, 5, 2, Color32(2, 2, 2)}, {FontSet::Yellow, 3, 0, Color32(1, 1, 1)}};
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].Set, expected[i].Set) << i;
        EXPECT_EQ(found[i].Column, expected[i].Column) << i;
        EXPECT_EQ(found[i].Row, expected[i].Row) << i;
        EXPECT_EQ(found[i].Color, expected[i].Color) << i;
    }
}

// Two images: a good one of release G, then one of release MK.
class LoadOverGoodRom : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LoadFontFromImage(data, good).Outcome, TLoadOutcome::Loaded);
        // Copies of the decoded sets, so that a refused load which decoded before it checked would
        // show as a difference.
        main = data.FontBitmap(FontSet::Main);
        yellow = data.FontBitmap(FontSet::Yellow);
    }
    // A refused load leaves the G load whole.
    void ExpectGoodStateKept()
    {
        EXPECT_TRUE(data.Loaded());
        // The serial belongs to the image that is held. That of a refused file is reported in the
        // load's result and does not end up here.
        EXPECT_EQ(data.RomSerial(), "472D3431333220");
        EXPECT_TRUE(data.RomImage() == good);
        EXPECT_EQ(data.FontOffset(FontSet::Main), 449864);
        EXPECT_EQ(data.FontOffset(FontSet::Yellow), 451320);
        EXPECT_TRUE(data.FontBitmap(FontSet::Main) == main);
        EXPECT_TRUE(data.FontBitmap(FontSet::Yellow) == yellow);
    }
    // Built with the fixture's members, so it is ready when SetUp loads it.
    const std::vector<std::uint8_t> good = MakeRom(ReleaseG(), DefaultRomSize, 50, TFontFill::AllCodes);
    TFontData data;
    TBitmap32 main, yellow;
};

TEST_F(LoadOverGoodRom, WrongRomKeepsFontsAndOffsets)
{
    auto refused = MakeRom(ReleaseMK(), DefaultRomSize, 51);
    // Byte 393 is the last of the serial. It changes MK's 0x39 to 0x38, and the rest of the image
    // would have been fit to load.
    refused[393] = 0x38;
    const TLoadResult result = LoadFontFromImage(data, refused);
    EXPECT_EQ(result.Outcome, TLoadOutcome::WrongRom);
    ExpectGoodStateKept();
    EXPECT_EQ(result.Serial, "4D4B2D31353638");
    EXPECT_EQ(result.Details, "524288 bytes, serial 4D4B2D31353638 (\"MK-1568\")");
}

TEST_F(LoadOverGoodRom, RecognisedButShortIsRefused)
{
    // 452078 + 1288 = 453366 bytes for MK: the file must reach the end of Yellow, while what comes
    // after is not required.
    const std::size_t needed = std::size_t(ReleaseMK().YellowFontOffset + YellowBytes);
    // The serial alone, a cut ten bytes into Main, and one byte too few. The release is recognised
    // each time, so the refusal is a thrown EInputError and not WrongRom.
    for (std::size_t size : {std::size_t(394), std::size_t(ReleaseMK().MainFontOffset + 10), needed - 1}) {
        EXPECT_THROW(LoadFontFromImage(data, MakeRom(ReleaseMK(), size, 52)), EInputError) << "size " << size;
        ExpectGoodStateKept();
    }
    // One byte more and it loads.
    EXPECT_EQ(LoadFontFromImage(data, MakeRom(ReleaseMK(), needed, 52)).Outcome, TLoadOutcome::Loaded);
    // The same object takes the new image after three refusals, and its Main offset moves from G's
    // to MK's.
    EXPECT_TRUE(data.Loaded());
    EXPECT_EQ(data.FontOffset(FontSet::Main), 450622);
    EncodeFontSets(data);
    // Encoding writes inside the image and does not make it longer, even where Yellow's last byte
    // is the file's last.
    EXPECT_EQ(data.RomImage().size(), needed);
}

// The refusal's second line: a file's size and what stands where a
// release's serial would be (bytes 387-393).
TEST(RomImage, AnUnrecognisedImageIsDescribedBySizeAndSerial)
{
    // Fills with 0xFF and writes as much of the serial as fits. An empty serial leaves 0xFF in its
    // place, which no release has.
    auto image = [](std::size_t size, const std::string& serial) {
        std::vector<std::uint8_t> bytes(size, 0xFF);
        for (std::size_t i = 0; i < serial.size() && SerialOffset + i < size; ++i)
            bytes[SerialOffset + i] = std::uint8_t(serial[i]);
        return bytes;
    };
    // At 387 bytes the file ends right where a serial would begin, so it is described like an
    // empty one.
    EXPECT_EQ(DescribeUnrecognisedImage({}), "0 bytes, too short to hold a serial");
    EXPECT_EQ(DescribeUnrecognisedImage(image(387, "")), "387 bytes, too short to hold a serial");
    // 390 - 387 leaves 3 bytes, shown as six digits. The readable text is left out when the serial
    // is incomplete, even though these bytes are printable.
    EXPECT_EQ(DescribeUnrecognisedImage(image(390, "ABC")), "390 bytes, only the serial's first 3 bytes: 414243");
    // One byte takes the singular.
    EXPECT_EQ(DescribeUnrecognisedImage(image(388, "A")), "388 bytes, only the serial's first 1 byte: 41");
    EXPECT_EQ(DescribeUnrecognisedImage(image(524288, "ABCDEFG")), "524288 bytes, serial 41424344454647 (\"ABCDEFG\")");
    // The smallest size with a complete serial. A space counts as printable and stays in the
    // quoted text.
    EXPECT_EQ(DescribeUnrecognisedImage(image(394, "AB D FG")), "394 bytes, serial 41422044204647 (\"AB D FG\")");
    // A byte that is no printable ASCII: the digits alone.
    EXPECT_EQ(DescribeUnrecognisedImage(image(1000, std::string("ABC\x01" "EFG"))), "1000 bytes, serial 41424301454647");
    // Seven bytes of 0xFF are a complete serial but not printable, so the digits stand without the
    // quoted text.
    EXPECT_EQ(DescribeUnrecognisedImage(image(1000, "")), "1000 bytes, serial FFFFFFFFFFFFFF");
}

} // namespace
