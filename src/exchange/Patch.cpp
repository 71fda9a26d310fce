/*
 * Makes and applies BPS and IPS patches between ROM images held in memory, and writes them to
 * files. A write runs through EncodeFontSets, the choice of a source image, MakePatch, and a trial
 * ApplyPatch on that same source; the file is written only when the trial gives the target again.
 * The makers and the appliers therefore have to change together, as a disagreement between them
 * stops the write. Both appliers read through TPatchReader, which turns a patch that ends early
 * into a refusal, and both build their result in a vector of their own, so the source stays as it
 * was.
 */
#include "Patch.h"

#include "fontdata/Hex.h"
#include "fontdata/Errors.h"
#include "fontdata/FileIO.h"

#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr char kBpsMagic[] = "BPS1";
constexpr char kIpsMagic[] = "PATCH";
constexpr char kIpsEnd[] = "EOF";
// A record at this offset would begin with the bytes "EOF" and read as the
// end of the patch.
constexpr std::size_t kIpsEofOffset = 0x454F46;
// The length field of a record has two bytes; MakeIps splits longer blocks into several records.
constexpr std::size_t kIpsMaxRecord = 0xFFFF;
// The three CRC32s that end a BPS patch.
constexpr std::size_t kBpsFooter = 12;

// The low two bits of an action number; the bits above them hold the length minus one. The values
// are part of the file format and cannot be renumbered.
enum TBpsAction : std::uint64_t { SourceRead = 0, TargetRead = 1, SourceCopy = 2, TargetCopy = 3 };

// Lets ApplyBps sum a patch without its last four bytes, where that sum is stored.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size)
{
    return ::Crc32(std::span<const std::uint8_t>(bytes, size));
}

// Shifts make the order in the file independent of the machine: 0x11223344 is appended as 44 33 22
// 11.
void AppendLE32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// The inverse of AppendLE32. Four bytes must be readable at `p`; ApplyBps checks the patch's
// length before it reads the footer with this.
std::uint32_t LE32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}


void AppendText(std::vector<std::uint8_t>& out, const char* text)
{
    for (; *text; ++text)
        out.push_back(std::uint8_t(*text));
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, const char* text)
{
    const std::string_view magic(text);
    // The size test comes first, so that the comparison never reads past a patch shorter than the
    // magic.
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Every refusal of a patch the appliers meet: "The patch is damaged: <why>."
[[noreturn]] void Damaged(const std::string& why)
{
    throw EInputError("The patch is damaged: " + why + ".");
}

// Reads the patch's bytes up to `end`, with the refusal above when it runs out.
struct TPatchReader {
    const std::vector<std::uint8_t>& Bytes;
    // Must stay at or below End when a caller moves it: ApplyBps subtracts it from the end to see
    // how much is left.
    std::size_t Pos;
    // One past the last readable byte: the start of the footer for BPS, so that no action can take
    // CRC bytes as data, and the patch's end for IPS.
    std::size_t End;

    std::uint8_t Byte()
    {
        if (Pos >= End)
            Damaged("it ends too early");
        return Bytes[Pos++];
    }
    // The first byte read ends up highest: 45 4F 46 with a count of 3 gives 0x454F46.
    std::size_t BigEndian(int count)
    {
        std::size_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | Byte();
        return value;
    }
    // The inverse of AppendBpsNumber: seven bits a byte, lowest first, with the high bit set on
    // the last byte. 2C 81 reads as 44, plus 128 for going on to a second byte, plus 1 x 128,
    // which is 300.
    std::uint64_t BpsNumber()
    {
        std::uint64_t value = 0, shift = 1;
        for (;;) {
            const std::uint8_t x = Byte();
            value += (x & 0x7F) * shift;
            if (x & 0x80)
                return value;
            // Shift grows by seven bits a byte, so an eighth byte (shift 2^49) must be the last.
            // That keeps every number below 2^57, and neither the sum here nor the signed offsets
            // made from it in ApplyBps can overflow.
            if (shift > (std::uint64_t(1) << 48))
                Damaged("a number is too large");
            shift <<= 7;
            value += shift;
        }
    }
};

} // namespace

// The inner call, with a null buffer, returns zlib's starting value. An empty span gives 0. The _z
// form takes a size_t length, so large images need no splitting.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes)
{
    return std::uint32_t(crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size()));
}

// Any other suffix, or none, gives nullopt rather than a default format.
std::optional<TPatchFormat> PatchFormatOfName(const QString& fileName)
{
    const QString suffix = LowerSuffix(fileName);
    if (suffix == QLatin1String("bps"))
        return TPatchFormat::Bps;
    if (suffix == QLatin1String("ips"))
        return TPatchFormat::Ips;
    return std::nullopt;
}

// 300 is written as 2C 81: the low seven bits are 44, which leaves 2; that is lowered to 1 and
// ends the number as 0x80 | 1. Zero still takes one byte, 0x80.
void AppendBpsNumber(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    for (;;) {
        const std::uint8_t low = std::uint8_t(value & 0x7F);
        value >>= 7;
        if (value == 0) {
            out.push_back(std::uint8_t(0x80 | low));
            return;
        }
        out.push_back(low);
        // Going on to another byte already says that the rest is at least 1, so one is taken off
        // here and added back by BpsNumber. Both sides must do it, or numbers from 128 up come out
        // wrong.
        --value;
    }
}

// Uses just two of the four actions: SourceRead for stretches equal at the same offset and
// TargetRead, with the bytes in the patch, for the rest. The sizes may differ, since both are
// stored.
std::vector<std::uint8_t> MakeBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    std::vector<std::uint8_t> patch;
    AppendText(patch, kBpsMagic);
    AppendBpsNumber(patch, source.size());
    AppendBpsNumber(patch, target.size());
    AppendBpsNumber(patch, 0);  // no metadata

    // Bytes past the source's end count as changed, so the tail of a longer target is carried in
    // the patch.
    auto unchanged = [&](std::size_t i) { return i < source.size() && source[i] == target[i]; };
    for (std::size_t i = 0; i < target.size();) {
        const bool same = unchanged(i);
        std::size_t end = i + 1;
        while (end < target.size() && unchanged(end) == same)
            ++end;
        // The length is stored less one, as no action is empty: three unchanged bytes give (2 <<
        // 2) | 0 = 8, written as 0x88, and one changed byte gives 1, written as 0x81 before the
        // byte itself.
        AppendBpsNumber(patch, (std::uint64_t(end - i - 1) << 2) | (same ? SourceRead : TargetRead));
        if (!same)
            patch.insert(patch.end(), target.begin() + std::ptrdiff_t(i), target.begin() + std::ptrdiff_t(end));
        i = end;
    }
    AppendLE32(patch, Crc32(source));
    AppendLE32(patch, Crc32(target));
    // Must come last: it covers everything before it, the two image CRCs included, and ApplyBps
    // checks it over the same range.
    AppendLE32(patch, Crc32(patch));
    return patch;
}

std::vector<std::uint8_t> MakeIps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    // Our images never change size; IPS could only say so by a truncation
    // size that not every patcher reads.
    if (source.size() != target.size())
        throw EInternalError("An IPS patch is made only between images of one size; these are "
                             + std::to_string(source.size()) + " and " + std::to_string(target.size())
                             + " bytes (internal error).");
    // Refused by the image's size, not by where its changes lie, so that the
    // answer does not depend on the edit.
    if (target.size() > MaxIpsImageSize)
        throw EInputError("An IPS patch cannot address bytes past 16 MiB (16777216 bytes), and this ROM image has "
                          + std::to_string(target.size()) + " bytes. Write a BPS patch instead.");

    // One record for each stretch of changed bytes: a three-byte offset, a two-byte length, both
    // high byte first, then the data. No run records are written, though ApplyIps reads them.
    std::vector<std::uint8_t> patch;
    AppendText(patch, kIpsMagic);
    for (std::size_t i = 0; i < target.size();) {
        if (source[i] == target[i]) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < target.size() && source[end] != target[end])
            ++end;
        for (std::size_t pos = i; pos < end;) {
            // One byte earlier, carrying that byte's target value (unchanged
            // or not), instead of an offset that reads as the end marker.
            const std::size_t start = pos == kIpsEofOffset ? pos - 1 : pos;
            // Taken from `start`, so a record moved back by one byte still covers `pos`: a single
            // change at 0x454F46 becomes two bytes at 0x454F45. The length is never 0, which would
            // mark a run. 70000 changed bytes become records of 65535 and 4465.
            const std::size_t length = std::min(end - start, kIpsMaxRecord);
            patch.push_back(std::uint8_t(start >> 16));
            patch.push_back(std::uint8_t(start >> 8));
            patch.push_back(std::uint8_t(start));
            patch.push_back(std::uint8_t(length >> 8));
            patch.push_back(std::uint8_t(length));
            patch.insert(patch.end(), target.begin() + std::ptrdiff_t(start),
                         target.begin() + std::ptrdiff_t(start + length));
            pos = start + length;
        }
        i = end;
    }
    AppendText(patch, kIpsEnd);
    return patch;
}

std::vector<std::uint8_t> MakePatch(TPatchFormat format, std::span<const std::uint8_t> source,
                                    std::span<const std::uint8_t> target)
{
    return format == TPatchFormat::Bps ? MakeBps(source, target) : MakeIps(source, target);
}

std::vector<std::uint8_t> ApplyBps(std::span<const std::uint8_t> source, const std::vector<std::uint8_t>& patch)
{
    if (!StartsWith(patch, kBpsMagic))
        Damaged("it does not begin with \"BPS1\"");
    // The magic, three numbers of at least one byte each and the footer. Without this test the
    // subtraction below could wrap around.
    if (patch.size() < 4 + 3 + kBpsFooter)
        Damaged("it is too short for a BPS patch");
    const std::size_t end = patch.size() - kBpsFooter;
    // Checked before any number is read, so a patch altered by accident is reported as such and
    // not as made for another image.
    if (Crc32(patch.data(), patch.size() - 4) != LE32(&patch[patch.size() - 4]))
        Damaged("its own CRC32 does not match");

    TPatchReader in{patch, 4, end};
    const std::uint64_t sourceSize = in.BpsNumber();
    const std::uint64_t targetSize = in.BpsNumber();
    const std::uint64_t metadataSize = in.BpsNumber();
    const std::uint32_t sourceCrc = Crc32(source);
    if (sourceSize != source.size() || sourceCrc != LE32(&patch[end]))
        throw EInputError("The patch was made for another ROM image: its source has " + std::to_string(sourceSize)
                          + " bytes with CRC32 " + Hex8(LE32(&patch[end])) + ", this image "
                          + std::to_string(source.size()) + " bytes with CRC32 " + Hex8(sourceCrc) + ".");
    // Tested before the target is allocated, as the size comes from the patch.
    if (targetSize > std::uint64_t(MaxRomFileSize))
        Damaged("its target is larger than any ROM image this editor reads");
    // Compared with what is left instead of added to Pos, where a huge size could wrap around.
    if (metadataSize > end - in.Pos)
        Damaged("its metadata runs past its end");
    in.Pos += std::size_t(metadataSize);

    std::vector<std::uint8_t> target(static_cast<std::size_t>(targetSize));
    std::size_t out = 0;
    // Each copy action moves its cursor from where the last copy of the same kind left it, so the
    // two are kept apart and live across the whole loop.
    std::int64_t sourceCursor = 0, targetCursor = 0;
    while (in.Pos < end) {
        const std::uint64_t action = in.BpsNumber();
        const std::uint64_t length = (action >> 2) + 1;
        // `out` never passes the target's size, so the subtraction cannot wrap; this holds for all
        // four actions.
        if (length > target.size() - out)
            Damaged("an action writes past the target's end");
        const std::size_t n = std::size_t(length);
        switch (action & 3) {
        case SourceRead:
            // SourceRead has no offset of its own: it reads the source at the position being
            // written.
            if (out + n > source.size())
                Damaged("an action reads past the source's end");
            std::copy_n(source.begin() + std::ptrdiff_t(out), n, target.begin() + std::ptrdiff_t(out));
            break;
        case TargetRead:
            for (std::size_t k = 0; k < n; ++k)
                target[out + k] = in.Byte();
            break;
        case SourceCopy:
        case TargetCopy: {
            const std::uint64_t d = in.BpsNumber();
            // The lowest bit is the sign and the rest the distance: 5 gives -2, 4 gives +2.
            const std::int64_t delta = std::int64_t(d >> 1) * ((d & 1) ? -1 : 1);
            const bool fromSource = (action & 3) == SourceCopy;
            std::int64_t& cursor = fromSource ? sourceCursor : targetCursor;
            cursor += delta;
            // A target copy may overlap what it writes (that makes runs), so
            // it goes byte by byte and may read only bytes already written.
            const bool inside = fromSource ? cursor >= 0 && std::uint64_t(cursor) + n <= source.size()
                                           : cursor >= 0 && std::uint64_t(cursor) < out;
            if (!inside)
                Damaged("a copy reads outside its data");
            // With `out` 4, the target cursor 3 and n 5, the byte at 3 is repeated into 4 to 8:
            // each read finds what the step before wrote. A block copy would break this.
            for (std::size_t k = 0; k < n; ++k)
                target[out + k] = fromSource ? source[std::size_t(cursor++)] : target[std::size_t(cursor++)];
            break;
        }
        }
        out += n;
    }
    // Bytes that no action wrote would otherwise stay 0 and show only as a CRC mismatch.
    if (out != target.size())
        Damaged("its actions end before the target does");
    if (Crc32(target) != LE32(&patch[end + 4]))
        Damaged("the image it makes does not have the target's CRC32");
    return target;
}

// IPS stores neither a source size nor a checksum, so a patch meant for another image cannot be
// recognised here as it is in ApplyBps.
std::vector<std::uint8_t> ApplyIps(std::span<const std::uint8_t> source, const std::vector<std::uint8_t>& patch)
{
    if (!StartsWith(patch, kIpsMagic))
        Damaged("it does not begin with \"PATCH\"");
    std::vector<std::uint8_t> target(source.begin(), source.end());
    TPatchReader in{patch, 5, patch.size()};
    for (;;) {
        // Looked for only where a record would begin; the same three bytes inside a record's data
        // are skipped with that record. A patch without the marker runs into the reader's refusal.
        if (patch.size() - in.Pos >= 3 && std::equal(kIpsEnd, kIpsEnd + 3, patch.begin() + std::ptrdiff_t(in.Pos))) {
            in.Pos += 3;
            if (in.Pos == patch.size())
                return target;
            // The optional size the target is cut to.
            const std::size_t size = in.BigEndian(3);
            if (in.Pos != patch.size())
                Damaged("bytes follow its end");
            // The size may only shorten the image; growth comes from records alone.
            if (size > target.size())
                Damaged("its truncation size is past the image's end");
            target.resize(size);
            return target;
        }
        const std::size_t offset = in.BigEndian(3);
        std::size_t length = in.BigEndian(2);
        // A length of 0 marks a run: the real length follows in two bytes, then the one byte to
        // repeat.
        const bool run = length == 0;
        if (run)
            length = in.BigEndian(2);
        // A record may lie past the end; the gap before it is filled with 0. The offset and length
        // fields keep this growth under 17 MiB.
        if (offset + length > target.size())
            target.resize(offset + length, 0);
        const std::uint8_t fill = run ? in.Byte() : 0;
        for (std::size_t k = 0; k < length; ++k)
            target[offset + k] = run ? fill : in.Byte();
    }
}

std::vector<std::uint8_t> ApplyPatch(TPatchFormat format, std::span<const std::uint8_t> source,
                                     const std::vector<std::uint8_t>& patch)
{
    return format == TPatchFormat::Bps ? ApplyBps(source, patch) : ApplyIps(source, patch);
}

namespace {

// Makes the patch from `source` to `target`, checks that applied to
// `source` it gives `target`, and writes it. `sourceName` says what the
// source is in the internal error's text.
void WriteCheckedPatch(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target,
                       const QString& file, TPatchFormat format, const std::string& sourceName)
{
    const std::string name = QFileInfo(file).absoluteFilePath().toStdString();
    std::vector<std::uint8_t> patch;
    try {
        patch = MakePatch(format, source, target);
    } catch (const EInputError& e) {
        // Adds the file's name to a refusal such as the IPS size limit. An EInternalError from
        // MakeIps passes through unchanged.
        throw EInputError("Cannot write the patch \"" + name + "\". " + e.what());
    }
    // The check every patch passes before it is written: applied to its
    // source it must give the saved image, byte for byte.
    bool reproduces = false;
    // A refusal by ApplyPatch counts as a failed check: the patch was made just above, so the
    // fault is internal and not in the user's input.
    try {
        reproduces = std::ranges::equal(ApplyPatch(format, source, patch), target);
    } catch (const EInputError&) {
    }
    if (!reproduces)
        throw EInternalError("Cannot write the patch \"" + name + "\". Applied to " + sourceName
                             + " it does not give the saved image (internal error); nothing was written.");
    WriteWholeFile(file, patch.data(), patch.size());
}

} // namespace

// RomImage() is read only after EncodeFontSets has run, so that call has to stay first.
void WritePatch(TFontData& data, const QString& file, TPatchFormat format)
{
    EncodeFontSets(data);
    WriteCheckedPatch(data.OpenedImage(), data.RomImage(), file, format, "the ROM as opened");
}

std::vector<std::uint8_t> ReadPatchBase(const TFontData& data, const QString& cleanRom)
{
    const std::string name = QFileInfo(cleanRom).fileName().toStdString();
    // Loaded into its own TFontData, so the open ROM is not disturbed.
    TFontData clean;
    const TLoadResult result = LoadFont(clean, cleanRom);
    if (result.Outcome == TLoadOutcome::WrongRom)
        throw EInputError("Cannot make a patch against \"" + name + "\": it is no ROM image of a known release ("
                          + result.Details + ").");
    const TRelease* open = data.Release();
    // Compared by address, so a release must be the same TRelease object for both. An open ROM of
    // no known release has a null pointer here, which the message allows for.
    if (clean.Release() != open)
        throw EInputError("Cannot make a patch against \"" + name + "\": it is " + ReleaseText(*clean.Release())
                          + ", and the open ROM is " + (open ? ReleaseText(*open) : std::string("of no known release"))
                          + ".");
    // Copied out because `clean` ends with this function.
    return {clean.OpenedImage().begin(), clean.OpenedImage().end()};
}

void WritePatchAgainst(TFontData& data, std::span<const std::uint8_t> base, const QString& file,
                       TPatchFormat format)
{
    // Comes before the size test as well as the patch, so both see the same image. That test gives
    // the user a refusal to act on, where MakeIps would report unequal sizes as an internal error.
    EncodeFontSets(data);
    // The open ROM may have been made longer than the clean one; only BPS
    // can say so.
    if (format == TPatchFormat::Ips && base.size() != data.RomImage().size())
        throw EInputError("Cannot write the patch \"" + QFileInfo(file).absoluteFilePath().toStdString()
                          + "\". An IPS patch keeps the image's size, and the clean ROM has "
                          + std::to_string(base.size()) + " bytes, the saved image " + std::to_string(data.RomImage().size())
                          + ". Write a BPS patch instead.");
    WriteCheckedPatch(base, data.RomImage(), file, format, "the clean ROM");
}

void WritePatchAgainst(TFontData& data, const QString& cleanRom, const QString& file, TPatchFormat format)
{
    // Read first, so that a refused clean ROM throws before EncodeFontSets is run on `data`.
    const std::vector<std::uint8_t> base = ReadPatchBase(data, cleanRom);
    WritePatchAgainst(data, base, file, format);
}
