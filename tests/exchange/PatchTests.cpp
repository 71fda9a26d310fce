// BPS and IPS patches: the writers' bytes, the project's appliers, and
// WritePatch from a ROM as opened to the ROM as saved. Every patch is also
// applied by a small applier written here from the format descriptions, so
// a fault shared by our writer and our applier still shows.
#include "exchange/Patch.h"
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"
#include "support/PatchApplier.h"
#include "support/RomFactory.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// In ASCII these three bytes spell "EOF". An IPS record opens with a three-byte offset, most
// significant byte first, so a record starting here would look like the mark that ends the patch.
constexpr std::size_t kEofOffset = 0x454F46;

// Takes a pointer and a length so that callers can sum part of a buffer, such as a patch without
// its last four bytes.
std::uint32_t ZlibCrc(const std::uint8_t* p, std::size_t n)
{
    // The inner call returns zlib's starting value, 0. For an empty image the pointer may be null,
    // and the outer call then returns 0 as well, which is the CRC-32 of no bytes.
    return std::uint32_t(crc32_z(crc32_z(0, nullptr, 0), p, n));
}

// ---- the independent appliers ---------------------------------------------
// TinyBps and TinyIps live in support/PatchApplier.h, shared with the
// window's patch tests.

// What a BPS reader checks before it trusts a result: the header's sizes are
// the source's and the result's, and the footer holds zlib's CRC-32 of the
// source, of the result and of the patch before the last four bytes.
void ExpectBpsFooterAndSizes(const TPatchFacts& facts, const Bytes& source, const Bytes& patch)
{
    // Whether the target is the right one is left to the caller: the checks here show only that
    // the patch agrees with itself and with the source.
    EXPECT_EQ(facts.SourceSize, source.size());
    EXPECT_EQ(facts.TargetSize, facts.Target.size());
    EXPECT_EQ(facts.SourceCrc, ZlibCrc(source.data(), source.size()));
    EXPECT_EQ(facts.TargetCrc, ZlibCrc(facts.Target.data(), facts.Target.size()));
    // The patch's CRC covers the two CRCs before it but not its own four bytes. The patch must
    // have at least four bytes, or the subtraction wraps around.
    EXPECT_EQ(facts.PatchCrc, ZlibCrc(patch.data(), patch.size() - 4));
}

// `b` must be at least as long as `a`; bytes it has beyond that are not counted. The writer cases
// keep the size, so there the count is complete.
std::size_t DifferingBytes(const Bytes& a, const Bytes& b)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// The standard fixes the output of mt19937, so a seed gives the same bytes on every run and
// platform, and a failing case can be repeated.
Bytes Noise(std::size_t size, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(size);
    for (auto& x : b)
        x = std::uint8_t(rng());
    return b;
}

// ---- the writer table ------------------------------------------------------

struct TWriterCase {
    const char* Name;
    // A function rather than the bytes, so the table stays small: several sources are over 4.5
    // million bytes and are made when their test runs.
    std::function<Bytes()> Source;
    // Edits the copy in place and must keep its length, because MakeIps throws for images of
    // different sizes.
    std::function<void(Bytes&)> Change;
    // When true, the patch carries one byte more than the images differ by. For a change at
    // 0x454F46 alone, the record starts at 0x454F45 and holds two bytes, the first of them
    // unchanged.
    bool IpsShiftsOneRecord;  // a record that would start at 0x454F46 starts a byte earlier
};

// XOR with a value other than zero changes every byte in the range, so exactly `count` bytes
// differ afterwards; flipping the same range twice would undo it. at() throws if the range leaves
// the image.
void FlipRange(Bytes& b, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i)
        b.at(i) ^= 0x5A;
}

// An IPS record holds at most 65535 bytes, so a run of 65536 needs two records and one of 200000
// at least four. In the split case the first 65535 bytes end just before 0x454F46, where the next
// record would start; it repeats the byte before instead. The run ending at 0x454F45 comes just as
// close but starts no record there, so nothing shifts.
const TWriterCase kWriterCases[] = {
    {"no change", [] { return Noise(64 * 1024, 1); }, [](Bytes&) {}, false},
    {"empty image", [] { return Bytes(); }, [](Bytes&) {}, false},
    {"one nibble", [] { return Noise(64 * 1024, 2); }, [](Bytes& b) { b[1000] ^= 0x04; }, false},
    {"first and last byte", [] { return Noise(1000, 3); }, [](Bytes& b) { b.front() ^= 1; b.back() ^= 0x80; }, false},
    {"both font sets",
     [] { return MakeRom(ReleaseMK(), DefaultRomSize, 4); },
     [](Bytes& b) {
         FlipRange(b, std::size_t(ReleaseMK().MainFontOffset) + 3, 1);
         FlipRange(b, std::size_t(ReleaseMK().MainFontOffset) + 196 * 4, 30);
         FlipRange(b, std::size_t(ReleaseMK().YellowFontOffset) + 1287, 1);
         b[398] ^= 0x11;  // a checksum byte
     },
     false},
    {"runs of exactly 65535 and 65536 bytes",
     [] { return Noise(300000, 5); },
     [](Bytes& b) { FlipRange(b, 10, 65535); FlipRange(b, 100000, 65536); }, false},
    {"a run of 200000 bytes", [] { return Noise(400000, 6); }, [](Bytes& b) { FlipRange(b, 1, 200000); }, false},
    {"a change at 0x454F46", [] { return Noise(kEofOffset + 100, 7); }, [](Bytes& b) { b[kEofOffset] ^= 0xFF; }, true},
    {"a run from 0x454F46 on",
     [] { return Noise(kEofOffset + 100000, 8); }, [](Bytes& b) { FlipRange(b, kEofOffset, 70000); }, true},
    {"a long run whose split lands on 0x454F46",
     [] { return Noise(kEofOffset + 100000, 9); }, [](Bytes& b) { FlipRange(b, kEofOffset - 65535, 65540); }, true},
    {"a run ending at 0x454F45", [] { return Noise(kEofOffset + 10, 10); }, [](Bytes& b) { FlipRange(b, kEofOffset - 5, 5); }, false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TWriterCase. Failures then show the case's name instead of a dump of the struct's bytes.
void PrintTo(const TWriterCase& c, std::ostream* os) { *os << c.Name; }

// The case's source and its changed copy, the target.
class PatchWriter : public ::testing::TestWithParam<TWriterCase> {
protected:
    void SetUp() override
    {
        // The order matters: the target is copied before Change runs, so `source` stays as the
        // patch's starting point. GoogleTest builds a new fixture for each test, so the BPS and
        // IPS tests of a case don't share these buffers.
        source = GetParam().Source();
        target = source;
        GetParam().Change(target);
    }

    Bytes source, target;
};

TEST_P(PatchWriter, BpsGivesTheTargetWithZlibsCrcs)
{
    // One patch goes through both appliers. ApplyBps alone could accept a mistake that MakeBps
    // makes too; TinyBps also reports the header and footer fields compared below.
    const Bytes patch = MakeBps(source, target);

    EXPECT_TRUE(ApplyBps(source, patch) == target);
    const TPatchFacts facts = TinyBps(source, patch);
    EXPECT_TRUE(facts.Target == target);
    EXPECT_EQ(facts.SourceSize, source.size());
    EXPECT_EQ(facts.TargetSize, target.size());
    EXPECT_EQ(facts.LiteralBytes, DifferingBytes(source, target));  // only bytes that differ
    EXPECT_EQ(facts.SourceCrc, ZlibCrc(source.data(), source.size()));
    EXPECT_EQ(facts.TargetCrc, ZlibCrc(target.data(), target.size()));
    EXPECT_EQ(facts.PatchCrc, ZlibCrc(patch.data(), patch.size() - 4));
}

TEST_P(PatchWriter, IpsGivesTheTargetInRecordsOfChangedBytes)
{
    const Bytes patch = MakeIps(source, target);

    EXPECT_TRUE(ApplyIps(source, patch) == target);
    const TPatchFacts facts = TinyIps(source, patch);
    EXPECT_TRUE(facts.Target == target);
    // Equality catches waste as well as loss: a writer that joined two nearby changes across
    // unchanged bytes would give the right target but too many literal bytes.
    EXPECT_EQ(facts.LiteralBytes, DifferingBytes(source, target) + (GetParam().IpsShiftsOneRecord ? 1 : 0));
    for (std::size_t i = 0; i < facts.RecordStarts.size(); ++i) {
        // A reader that met this offset would take it for the end mark and drop this record and
        // those after it.
        EXPECT_NE(facts.RecordStarts[i], kEofOffset);
        // The length field has 16 bits, and in IPS a length of zero announces a run-length record,
        // so a plain record has 1 to 65535 bytes.
        EXPECT_GE(facts.RecordLengths[i], 1u);
        EXPECT_LE(facts.RecordLengths[i], 65535u);
    }
    EXPECT_EQ(std::string(patch.end() - 3, patch.end()), "EOF");
}

INSTANTIATE_TEST_SUITE_P(Patch, PatchWriter, ::testing::ValuesIn(kWriterCases),
                         [](const ::testing::TestParamInfo<TWriterCase>& info) {
                             // Test names may hold only letters, digits and underscores: "a change
                             // at 0x454F46" becomes a_change_at_0x454F46. They must also be
                             // unique, so two cases may not differ in punctuation alone.
                             std::string name;
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can have.
                             for (const char* p = info.param.Name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(Patch, UnchangedImagesGivePatchesWithoutChanges)
{
    const Bytes rom = Noise(1000, 20);
    // With no records, all that is left is the opening "PATCH" and the closing "EOF", eight bytes.
    EXPECT_EQ(MakeIps(rom, rom), Bytes({'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'}));
    const Bytes bps = MakeBps(rom, rom);
    // "BPS1", 1000 twice (two bytes each), metadata 0, one SourceRead of 1000, three CRCs.
    const Bytes body = {'B', 'P', 'S', '1', 0x68, 0x86, 0x68, 0x86, 0x80, 0x1C, 0x9E};
    // The last 12 bytes are the CRCs and are left out of the comparison. The read is coded as
    // (1000 - 1) << 2 | 0 = 3996: its low seven bits are 0x1C, and 3996 >> 7 = 31, less one is 30,
    // written as 0x9E.
    EXPECT_TRUE(Bytes(bps.begin(), bps.end() - 12) == body);
}

TEST(Patch, BpsNumbersAtTheirEdges)
{
    // The values sit on both sides of each change in length: one byte reaches 127, two reach
    // 16511, three reach 2113663. For 128, the low seven bits give 0x00 and the remaining 1, less
    // one, gives 0x80. The last value doesn't fit in 32 bits, so a writer that narrowed it would
    // fail.
    const struct {
        std::uint64_t Value;
        Bytes Encoded;
    } cases[] = {
        {0, {0x80}},
        {1, {0x81}},
        {127, {0xFF}},
        {128, {0x00, 0x80}},
        {129, {0x01, 0x80}},
        {16511, {0x7F, 0xFF}},
        {16512, {0x00, 0x00, 0x80}},
        {2113663, {0x7F, 0x7F, 0xFF}},
        {2113664, {0x00, 0x00, 0x00, 0x80}},
        {std::uint64_t(1) << 32, {0x00, 0x7F, 0x7E, 0x7E, 0x8E}},
    };
    for (const auto& c : cases) {
        Bytes out;
        AppendBpsNumber(out, c.Value);
        EXPECT_EQ(out, c.Encoded) << c.Value;
    }
    // The sizes in a patch's header, read back by the test's applier.
    for (std::size_t size : {std::size_t(127), std::size_t(128), std::size_t(16511), std::size_t(16512)}) {
        // The size doubles as the seed, so each length gets bytes of its own.
        const Bytes source = Noise(size, std::uint32_t(size));
        Bytes target = source;
        target[size / 2] ^= 1;
        const Bytes patch = MakeBps(source, target);
        const TPatchFacts facts = TinyBps(source, patch);
        EXPECT_EQ(facts.SourceSize, size);
        EXPECT_EQ(facts.TargetSize, size);
        EXPECT_TRUE(facts.Target == target) << size;
        ExpectBpsFooterAndSizes(facts, source, patch);
    }
}

TEST(Patch, IpsRefusesImagesPast16MiBAndSizeChanges)
{
    // The one changed byte, at offset 5, is well within reach of a 24-bit offset, so the refusal
    // must come from the image's size and not from where the change lies.
    Bytes big(MaxIpsImageSize + 1, 0);
    Bytes changed = big;
    changed[5] = 1;
    try {
        MakeIps(big, changed);
        ADD_FAILURE() << "no refusal";
    } catch (const EInputError& e) {
        EXPECT_NE(std::string(e.what()).find("16 MiB"), std::string::npos) << e.what();
    }
    // The same pair of images that IPS refuses must work as BPS, whose numbers have no such limit.
    const Bytes bigBps = MakeBps(big, changed);
    const TPatchFacts bigFacts = TinyBps(big, bigBps);
    EXPECT_TRUE(bigFacts.Target == changed);
    ExpectBpsFooterAndSizes(bigFacts, big, bigBps);

    // Exactly 16 MiB is addressable, its last byte included.
    big.pop_back();
    // pop_back has brought the image down to the limit itself, so the changed last byte has the
    // highest offset a record can name, 0xFFFFFF.
    changed = big;
    changed.back() = 7;
    EXPECT_TRUE(TinyIps(big, MakeIps(big, changed)).Target == changed);

    // Sizes that differ give EInternalError, not EInputError: MakeIps expects its caller to have
    // compared them. WritePatchAgainst reports the same situation to the user as an EInputError.
    EXPECT_THROW(MakeIps(Bytes(10), Bytes(11)), EInternalError);
}

TEST(Patch, AppliersRefuseDamagedPatchesAndOtherSources)
{
    const Bytes source = Noise(5000, 30);
    Bytes target = source;
    // One run of 50 bytes makes one IPS record: 5 bytes of magic, 5 of offset and length, 50
    // literal bytes and 3 of end mark. The cuts below rely on this layout.
    FlipRange(target, 100, 50);
    const Bytes bps = MakeBps(source, target), ips = MakeIps(source, target);
    Bytes otherSource = source;
    // Byte 4000 lies outside the changed range, so applying the patch would go through without
    // trouble; comparing the source's CRC is what exposes the wrong image.
    otherSource[4000] ^= 1;

    // Takes its bytes by value, so the damage stays in the copy and the good patch can serve the
    // next case.
    auto flipped = [](Bytes b, std::size_t at) { b.at(at) ^= 0x10; return b; };
    // Drops the last `n` bytes. For the IPS patch, 3 removes just the end mark, while 10 also
    // removes the last 7 literal bytes of the record.
    auto cut = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.end() - std::ptrdiff_t(n)); };
    const struct {
        const char* Name;
        // Each call is wrapped in a function so that it runs, and throws, inside EXPECT_THROW and
        // not while the table is being built.
        std::function<Bytes()> Apply;
    } cases[] = {
        {"BPS body byte", [&] { return ApplyBps(source, flipped(bps, 20)); }},
        {"BPS magic", [&] { return ApplyBps(source, flipped(bps, 0)); }},
        {"BPS cut short", [&] { return ApplyBps(source, cut(bps, 1)); }},
        {"BPS too short", [&] { return ApplyBps(source, Bytes{'B', 'P', 'S', '1'}); }},
        {"BPS other source", [&] { return ApplyBps(otherSource, bps); }},
        {"BPS shorter source", [&] { return ApplyBps(cut(source, 1), bps); }},
        {"IPS magic", [&] { return ApplyIps(source, flipped(ips, 1)); }},
        {"IPS without EOF", [&] { return ApplyIps(source, cut(ips, 3)); }},
        {"IPS record cut short", [&] { return ApplyIps(source, cut(ips, 10)); }},
    };
    for (const auto& c : cases)
        EXPECT_THROW(c.Apply(), EInputError) << c.Name;
}

TEST(Patch, FormatOfName)
{
    // The last extension decides, in upper or lower case, and it needs a dot before it: "bps"
    // alone has no format, and neither has "fix.ips.bak".
    const struct {
        const char* Name;
        std::optional<TPatchFormat> Format;
    } cases[] = {
        {"fix.bps", TPatchFormat::Bps}, {"FIX.BPS", TPatchFormat::Bps}, {"dir.ips/fix.Ips", TPatchFormat::Ips},
        {"fix.ips.bak", std::nullopt},  {"fix", std::nullopt},          {"bps", std::nullopt},
        {"fix.ups", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PatchFormatOfName(QString::fromUtf8(c.Name)), c.Format) << c.Name;
}

// ---- the BPS applier on patches made by hand --------------------------------
// Written here from the format description, with their CRCs sealed by zlib,
// so that each reaches the check it is made for.

// A BPS number: 7 bits a byte, lowest first, the last byte marked by bit 7,
// one subtracted after each byte that is not the last.
void PutBpsNumber(Bytes& out, std::uint64_t n)
{
    // 300 is written as 0x2C, 0x81: the low seven bits are 44, and 300 >> 7 = 2, less one, leaves
    // 1 for the last byte. Zero still gives one byte, 0x80.
    for (;;) {
        const std::uint8_t x = std::uint8_t(n & 0x7F);
        n >>= 7;
        if (n == 0) {
            out.push_back(std::uint8_t(0x80 | x));
            return;
        }
        out.push_back(x);
        // Cannot wrap, since n == 0 has already returned. The subtraction gives each value a
        // single encoding, because a longer form starts counting where the shorter one stops.
        --n;
    }
}

// The command fills the low two bits of an action's number, so these values are part of the format
// and must not be renumbered.
enum : std::uint64_t { kSourceRead = 0, kTargetRead = 1, kSourceCopy = 2, kTargetCopy = 3 };

// An action's number: (length - 1) << 2 | command.
std::uint64_t Action(std::uint64_t length, std::uint64_t command)
{
    // The length must be at least 1, as 0 would wrap around. A target copy of 7 bytes is 6 << 2 |
    // 3 = 27.
    return (length - 1) << 2 | command;
}

// A copy's offset number: |d| << 1, bit 0 set for a negative d.
std::uint64_t CopyOffset(std::int64_t d)
{
    // The sign sits in the lowest bit, so small steps back stay short: 10 becomes 20 and -15
    // becomes 31.
    return d < 0 ? std::uint64_t(-d) << 1 | 1 : std::uint64_t(d) << 1;
}

void PutLE32(Bytes& out, std::uint32_t v)
{
    // Shifting instead of copying memory gives the low byte first whatever the machine's own byte
    // order.
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// "BPS1", the sizes, `metadata` bytes of metadata, the body's bytes, then the
// CRCs of `source`, of `target` and of the patch.
Bytes HandBps(std::uint64_t sourceSize, std::uint64_t targetSize, const Bytes& body, const Bytes& source,
              const Bytes& target, std::uint64_t metadata = 0)
{
    // The sizes are written as given and not compared with the vectors, which lets a case claim a
    // size that is false. `metadata` is only the length: the metadata itself must be the first
    // bytes of `body`.
    Bytes patch = {'B', 'P', 'S', '1'};
    PutBpsNumber(patch, sourceSize);
    PutBpsNumber(patch, targetSize);
    PutBpsNumber(patch, metadata);
    patch.insert(patch.end(), body.begin(), body.end());
    PutLE32(patch, ZlibCrc(source.data(), source.size()));
    PutLE32(patch, ZlibCrc(target.data(), target.size()));
    // Computed over everything appended so far, the other two CRCs included, so this line must
    // stay last. It gives even a faulty patch a correct CRC of its own, and the applier gets past
    // that check to the fault inside.
    PutLE32(patch, ZlibCrc(patch.data(), patch.size()));
    return patch;
}

// Numbers and literal bytes, in order.
Bytes Body(std::initializer_list<std::uint64_t> numbers, const Bytes& literal = {})
{
    // The numbers all come before the literal bytes. A body with an action after its literals has
    // to add that action with PutBpsNumber.
    Bytes body;
    for (const std::uint64_t n : numbers)
        PutBpsNumber(body, n);
    body.insert(body.end(), literal.begin(), literal.end());
    return body;
}

std::string BpsRefusal(const Bytes& source, const Bytes& patch)
{
    // Catches EInputError alone; an exception of another type leaves the function and fails the
    // test, so a crash-like error cannot pass for a refusal.
    try {
        ApplyBps(source, patch);
    } catch (const EInputError& e) {
        return e.what();
    }
    return "(applied)";
}

TEST(Patch, BpsApplierFollowsCopiesAndRunsItsWriterNeverMakes)
{
    const Bytes source = Noise(64, 70);
    // A run: one literal byte, then a target copy of 7 bytes that reads what
    // it is writing.
    const Bytes run(8, 'A');
    // The copy starts reading at byte 0 while it writes at byte 1, so each byte it reads was
    // written one step before. An applier that copied the seven bytes as one block would read
    // bytes that don't exist yet.
    Bytes body = Body({Action(1, kTargetRead)}, {'A'});
    PutBpsNumber(body, Action(7, kTargetCopy));
    PutBpsNumber(body, CopyOffset(0));
    EXPECT_TRUE(ApplyBps(source, HandBps(64, 8, body, source, run)) == run);

    // Source copies forward then back: bytes 10-19, then 5-9 (the cursor
    // stands at 20 after the first).
    Bytes shuffled(source.begin() + 10, source.begin() + 20);
    shuffled.insert(shuffled.end(), source.begin() + 5, source.begin() + 10);
    // Offsets move a cursor that keeps its place between copies: 0 + 10 = 10, ten bytes take it to
    // 20, and 20 - 15 = 5 is where the second copy starts.
    const Bytes copies = Body({Action(10, kSourceCopy), CopyOffset(10), Action(5, kSourceCopy), CopyOffset(-15)});
    EXPECT_TRUE(ApplyBps(source, HandBps(64, 15, copies, source, shuffled)) == shuffled);

    // Metadata is skipped; a target longer than the source.
    Bytes longer = source;
    longer.insert(longer.end(), {1, 2, 3});
    // The three metadata bytes go first because HandBps puts the body straight after the
    // metadata's length. 64 bytes read from the source and 3 literal ones make the 67 of the
    // target.
    const Bytes withMetadata = [&] {
        Bytes b = {'x', 'm', 'l'};
        const Bytes actions = Body({Action(64, kSourceRead), Action(3, kTargetRead)}, {1, 2, 3});
        b.insert(b.end(), actions.begin(), actions.end());
        return b;
    }();
    EXPECT_TRUE(ApplyBps(source, HandBps(64, 67, withMetadata, source, longer, 3)) == longer);
}

TEST(Patch, BpsApplierRefusesEachFaultWithItsText)
{
    const Bytes source = Noise(64, 71);
    const Bytes some(10, 0x33);
    auto damaged = [](const std::string& why) { return "The patch is damaged: " + why + "."; };
    const Bytes good = HandBps(64, 10, Body({Action(10, kSourceRead)}), source, Bytes(source.begin(), source.begin() + 10));
    // The baseline must apply, or the cases made from it by one change could be refused for some
    // other reason.
    ASSERT_EQ(BpsRefusal(source, good), "(applied)");
    char otherSource[200];
    // The case's source is the first 63 bytes of this one, so its CRC can be computed here. %08X
    // keeps leading zeros, which the message must show too.
    std::snprintf(otherSource, sizeof otherSource,
                  "The patch was made for another ROM image: its source has 64 bytes with CRC32 %08X, this image "
                  "63 bytes with CRC32 %08X.",
                  unsigned(ZlibCrc(source.data(), source.size())), unsigned(ZlibCrc(source.data(), 63)));

    // Exact texts show which check refused the patch, and so the order of the checks: a wrong
    // magic also breaks the patch's CRC, yet the magic is named. Most cases seal in the CRC of
    // `some`, which their actions wouldn't produce, so the fault must be found before the target
    // is summed. "too short" has 18 bytes; magic, three one-byte numbers and three CRCs need 19.
    const struct {
        const char* Name;
        Bytes Source;
        Bytes Patch;
        std::string Text;
    } cases[] = {
        {"no magic", source, [&] { Bytes b = good; b[3] = '2'; return b; }(), damaged("it does not begin with \"BPS1\"")},
        {"too short", source, Bytes{'B', 'P', 'S', '1', 0x80, 0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         damaged("it is too short for a BPS patch")},
        {"its own CRC", source, [&] { Bytes b = good; b[5] ^= 1; return b; }(), damaged("its own CRC32 does not match")},
        {"another source", Bytes(source.begin(), source.end() - 1), good, otherSource},
        {"a target past any ROM", source, HandBps(64, std::uint64_t(MaxRomFileSize) + 1, {}, source, some),
         damaged("its target is larger than any ROM image this editor reads")},
        {"a target of a terabyte", source, HandBps(64, std::uint64_t(1) << 40, {}, source, some),
         damaged("its target is larger than any ROM image this editor reads")},
        {"metadata past its end", source, HandBps(64, 10, {}, source, some, 1000),
         damaged("its metadata runs past its end")},
        {"a number too large", source, HandBps(64, 10, Bytes(10, 0x00), source, some), damaged("a number is too large")},
        {"a header cut inside a number", source, [&] {
             // None of the four zero bytes has bit 7 set, so the first size is still unfinished
             // where the CRCs begin. The patch has 20 bytes, enough to pass the length check.
             Bytes p = {'B', 'P', 'S', '1', 0x00, 0x00, 0x00, 0x00};
             PutLE32(p, ZlibCrc(source.data(), source.size()));
             PutLE32(p, 0);
             // The patch is sealed correctly, or it would be refused for its own CRC before the
             // header is read.
             PutLE32(p, ZlibCrc(p.data(), p.size()));
             return p;
         }(), damaged("it ends too early")},
        {"literal bytes cut short", source, HandBps(64, 10, Body({Action(10, kTargetRead)}, {1, 2, 3}), source, some),
         damaged("it ends too early")},
        {"a read past the source's end", source, HandBps(64, 100, Body({Action(100, kSourceRead)}), source, some),
         damaged("an action reads past the source's end")},
        {"a write past the target's end", source,
         HandBps(64, 5, Body({Action(6, kTargetRead)}, {1, 2, 3, 4, 5, 6}), source, some),
         damaged("an action writes past the target's end")},
        {"a source copy before the source", source,
         HandBps(64, 10, Body({Action(10, kSourceCopy), CopyOffset(-1)}), source, some),
         damaged("a copy reads outside its data")},
        {"a source copy past its end", source,
         HandBps(64, 10, Body({Action(10, kSourceCopy), CopyOffset(55)}), source, some),
         damaged("a copy reads outside its data")},
        {"a target copy of nothing written", source,
         HandBps(64, 10, Body({Action(10, kTargetCopy), CopyOffset(0)}), source, some),
         damaged("a copy reads outside its data")},
        {"a target copy from where it writes", source, [&] {
             Bytes body = Body({Action(2, kTargetRead)}, {7, 7});
             PutBpsNumber(body, Action(8, kTargetCopy));
             // Two bytes are written, so offset 2 is the very place being written and holds
             // nothing yet. A target copy must start at least one byte earlier, as the run of 'A'
             // in the test before does.
             PutBpsNumber(body, CopyOffset(2));
             return HandBps(64, 10, body, source, some);
         }(), damaged("a copy reads outside its data")},
        {"actions ending early", source, HandBps(64, 10, Body({Action(5, kSourceRead)}), source, some),
         damaged("its actions end before the target does")},
        {"another target's CRC", source, HandBps(64, 10, Body({Action(10, kSourceRead)}), source, some),
         damaged("the image it makes does not have the target's CRC32")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BpsRefusal(c.Source, c.Patch), c.Text) << c.Name;
}

// ---- WritePatch --------------------------------------------------------------

class WritePatchTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test's body from running, so no test writes to a
    // directory that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Hidden files are listed too, so a temporary file with a leading dot, left behind after a
    // refusal, would also be noticed.
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Opens `file` from disk, as the window and quillfont do.
    void Open(const Bytes& file)
    {
        WriteBytes(Path("game.rom").toStdString(), file);
        // A failed ASSERT here leaves only this helper, not the test that called it, and is also
        // why the helper returns void. A second Open overwrites game.rom and loads into the same
        // `data`.
        ASSERT_EQ(LoadFont(data, Path("game.rom")).Outcome, TLoadOutcome::Loaded);
    }
    void Paint(FontSet set, int column, int row)
    {
        // Edits the loaded font in place. Code 1 becomes 6 and any other code becomes 1, so the
        // pixel changes whatever it held. Its colour must be one that has a code, since the result
        // of GetColorHEX is dereferenced unchecked.
        TBitmap32& bmp = data.FontBitmap(set);
        const int code = *GetColorHEX(bmp.Pixel(column, row));
        bmp.SetPixel(column, row, GetColor(code == 1 ? 6 : 1));
    }

    QTemporaryDir dir;
    TFontData data;
};

TEST_F(WritePatchTest, APatchFromAnInterleavedFileTurnsThePlainImageIntoTheSavedOne)
{
    Bytes plain = MakeRom(ReleaseG(), DefaultRomSize, 40);
    // With the checksum set beforehand, a different one in the saved file comes from the painted
    // pixels and not from a wrong value at the start.
    SetHeaderChecksum(plain);
    Open(MakeCopierDump(plain, 41));
    Paint(FontSet::Main, 20, 3);
    Paint(FontSet::Yellow, 300, 6);
    WriteFont(data, Path("saved.rom"));
    // The file was opened interleaved and is saved that way, so it is turned back before it is
    // compared with the plain image that the patches work on.
    const Bytes saved = UndumpCopierDump(ReadBytes(Path("saved.rom").toStdString()));
    ASSERT_NE(saved, plain);
    ASSERT_NE(HeaderChecksumOf(saved), HeaderChecksumOf(plain));  // the checksum is part of the change

    // A second edit after the save: the patch still starts from the image as opened.
    Paint(FontSet::Main, 100, 0);
    WriteFont(data, Path("saved2.rom"));
    const Bytes saved2 = UndumpCopierDump(ReadBytes(Path("saved2.rom").toStdString()));
    WritePatch(data, Path("fix.bps"), TPatchFormat::Bps);
    WritePatch(data, Path("fix.ips"), TPatchFormat::Ips);
    const Bytes bps = ReadBytes(Path("fix.bps").toStdString());
    const TPatchFacts facts = TinyBps(plain, bps);
    EXPECT_TRUE(facts.Target == saved2);
    ExpectBpsFooterAndSizes(facts, plain, bps);
    EXPECT_TRUE(TinyIps(plain, ReadBytes(Path("fix.ips").toStdString())).Target == saved2);
    // Two saves and two patches later, the image as opened must be unchanged, or the next patch
    // would start from the wrong bytes.
    EXPECT_TRUE(data.OpenedImage() == plain);
}

TEST_F(WritePatchTest, RefusalsWriteNothing)
{
    Open(MakeRom(ReleaseMK(), DefaultRomSize, 50));
    // This colour has no code in the font, so the image can't be encoded. The exception must name
    // the pixel's column and row.
    data.FontBitmap(FontSet::Main).SetPixel(10, 2, Color32(3, 3, 3));
    for (const char* name : {"fix.bps", "fix.ips"}) {
        const TPatchFormat format = *PatchFormatOfName(QString::fromUtf8(name));
        try {
            WritePatch(data, Path(name), format);
            ADD_FAILURE() << "no refusal for " << name;
        } catch (const EUncodedPixel& e) {
            EXPECT_EQ(e.Pixel.Column, 10);
            EXPECT_EQ(e.Pixel.Row, 2);
        }
    }

    // IPS cannot reach past 16 MiB; BPS can.
    Open(MakeRom(ReleaseMK(), MaxIpsImageSize + 2, 51));
    // The second Open has replaced the font, so the uncoded pixel is gone and size is the one
    // remaining reason to refuse.
    Paint(FontSet::Yellow, 0, 0);
    try {
        WritePatch(data, Path("big.ips"), TPatchFormat::Ips);
        ADD_FAILURE() << "no refusal";
    } catch (const EInputError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("big.ips"), std::string::npos) << text;
        EXPECT_NE(text.find("16 MiB"), std::string::npos) << text;
    }
    // Covers the refusals of both halves of the test, so it must come before the BPS patch is
    // written below.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("game.rom")});
    WritePatch(data, Path("big.bps"), TPatchFormat::Bps);
    const Bytes bps = ReadBytes(Path("big.bps").toStdString());
    const Bytes opened(data.OpenedImage().begin(), data.OpenedImage().end());
    const TPatchFacts facts = TinyBps(opened, bps);
    // Nothing has been saved in this test, so the patch is compared with the image in memory
    // instead of a file.
    EXPECT_TRUE(facts.Target == data.RomImage());
    ExpectBpsFooterAndSizes(facts, opened, bps);
}

TEST_F(WritePatchTest, AnUnchangedRomGivesAPatchThatChangesNothing)
{
    Bytes plain = MakeRom(ReleaseMK(), DefaultRomSize, 60);
    // Saving brings the header checksum up to date, so the ROM must start with the right one for
    // the patch to come out empty.
    SetHeaderChecksum(plain);
    Open(plain);
    WritePatch(data, Path("same.ips"), TPatchFormat::Ips);
    WritePatch(data, Path("same.bps"), TPatchFormat::Bps);
    EXPECT_EQ(ReadBytes(Path("same.ips").toStdString()), Bytes({'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'}));
    const Bytes patch = ReadBytes(Path("same.bps").toStdString());
    const TPatchFacts bps = TinyBps(plain, patch);
    EXPECT_TRUE(bps.Target == plain);
    EXPECT_EQ(bps.LiteralBytes, 0u);
    ExpectBpsFooterAndSizes(bps, plain, patch);
}

// ---- WritePatchAgainst ------------------------------------------------------

// The ROM being edited is a changed copy of a clean one: the patch must turn
// the clean ROM into the saved image, bytes outside the fonts included.
TEST_F(WritePatchTest, APatchAgainstACleanRomTurnsItIntoTheSavedImage)
{
    const Bytes clean = MakeRom(ReleaseMK(), DefaultRomSize, 50);
    Bytes hack = clean;
    hack[1000] ^= 0xFF;
    // An added 64 bytes take the image from 524288 to 524352, the two sizes in the IPS refusal
    // below.
    hack.resize(hack.size() + 64, 0x11);  // and made longer
    Open(hack);
    Paint(FontSet::Yellow, 30, 2);
    WriteBytes(Path("clean.rom").toStdString(), clean);

    // The patch is made before the save, so it must work out for itself the image that WriteFont
    // writes next.
    WritePatchAgainst(data, Path("clean.rom"), Path("fix.bps"), TPatchFormat::Bps);
    WriteFont(data, Path("saved.rom"));
    const Bytes saved = ReadBytes(Path("saved.rom").toStdString());
    const Bytes bps = ReadBytes(Path("fix.bps").toStdString());
    const TPatchFacts facts = TinyBps(clean, bps);
    EXPECT_TRUE(facts.Target == saved);
    ExpectBpsFooterAndSizes(facts, clean, bps);
    EXPECT_TRUE(data.OpenedImage() == hack) << "Save Patch still starts from the ROM as opened";

    // IPS cannot make the image longer: refused, nothing written.
    try {
        WritePatchAgainst(data, Path("clean.rom"), Path("fix.ips"), TPatchFormat::Ips);
        ADD_FAILURE() << "an IPS patch between images of different sizes was written";
    } catch (const EInputError& e) {
        EXPECT_NE(std::string(e.what()).find("the clean ROM has 524288 bytes, the saved image 524352"), std::string::npos)
            << e.what();
    }
    // Looks for this one name because the directory already holds the two ROMs, the saved image
    // and the BPS patch.
    EXPECT_FALSE(Entries().contains(QStringLiteral("fix.ips")));
}

TEST_F(WritePatchTest, APatchBaseOfAnotherReleaseOrNoRomIsRefused)
{
    Open(MakeRom(ReleaseMK(), DefaultRomSize, 51));
    WriteBytes(Path("g.rom").toStdString(), MakeRom(ReleaseG(), DefaultRomSize, 52));
    // 400 bytes of 'A', which is why the expected message shows a serial of seven 0x41 bytes.
    WriteBytes(Path("junk.bin").toStdString(), Bytes(400, 0x41));
    struct TCase {
        const char* File;
        const char* Text;
    };
    // The first base is a valid ROM of the wrong release, the second no ROM at all. Both messages
    // give the file's bare name, not its path, and enough detail to tell the two apart.
    const TCase cases[] = {
        {"g.rom", "Cannot make a patch against \"g.rom\": it is release G, serial \"G-4132\", and the open "
                  "ROM is release MK, serial \"MK-1569\"."},
        {"junk.bin", "Cannot make a patch against \"junk.bin\": it is no ROM image of a known release (400 bytes, "
                     "serial 41414141414141 (\"AAAAAAA\"))."},
    };
    for (const TCase& c : cases) {
        try {
            WritePatchAgainst(data, Path(c.File), Path("fix.bps"), TPatchFormat::Bps);
            ADD_FAILURE() << c.File << " was taken";
        } catch (const EInputError& e) {
            EXPECT_EQ(std::string(e.what()), c.Text);
        }
    }
    // A file that can't be read is an EFileError, distinct from the EInputError for a file whose
    // contents are unsuitable.
    EXPECT_THROW(ReadPatchBase(data, Path("missing.rom")), EFileError);
    EXPECT_FALSE(Entries().contains(QStringLiteral("fix.bps")));
}

} // namespace
