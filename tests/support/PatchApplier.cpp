/*
 * Applies BPS and IPS patches to byte vectors in memory and notes what the patch says about itself
 * on the way. Each applier moves a single read position through the patch, and its small
 * number-reading lambda advances that position, so the order of the calls is the order of the
 * fields. The reads at that position go through at(), so a patch that ends too early throws
 * std::out_of_range.
 */
#include "PatchApplier.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// "EOF" read as an IPS record's offset.
constexpr std::size_t kEofOffset = 0x454F46;

std::uint32_t ReadLE32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 | std::uint32_t(b.at(at + 2)) << 16
           | std::uint32_t(b.at(at + 3)) << 24;
}

} // namespace

TPatchFacts TinyBps(const Bytes& source, const Bytes& patch)
{
    if (patch.size() < 16 || std::string(patch.begin(), patch.begin() + 4) != "BPS1")
        throw std::runtime_error("no BPS1");
    std::size_t pos = 4;
    // Seven bits a byte, lowest first; a set high bit marks the last byte. Adding the new shift
    // after each continued byte leaves no two encodings of one value: 0x00 0x80 gives 0, then 128
    // from the shift, then 0, so 128.
    auto number = [&] {
        std::uint64_t value = 0, shift = 1;
        for (;;) {
            const std::uint8_t x = patch.at(pos++);
            value += (x & 0x7F) * shift;
            if (x & 0x80)
                return value;
            shift <<= 7;
            value += shift;
        }
    };
    TPatchFacts facts;
    facts.SourceSize = number();
    facts.TargetSize = number();
    // Skips the metadata. The right side of += is evaluated first, so pos already stands behind
    // the length when the length is added.
    pos += std::size_t(number());
    facts.SourceCrc = ReadLE32(patch, patch.size() - 12);
    facts.TargetCrc = ReadLE32(patch, patch.size() - 8);
    facts.PatchCrc = ReadLE32(patch, patch.size() - 4);
    Bytes& out = facts.Target;
    std::int64_t sourceRel = 0, targetRel = 0;
    // The last 12 bytes are the three CRCs, so the commands end before them.
    while (pos < patch.size() - 12) {
        const std::uint64_t data = number();
        // The low two bits choose the action and the rest is the length less one: 13 is action 1
        // with 13 / 4 + 1 = 4 literal bytes.
        const std::size_t length = std::size_t(data >> 2) + 1;
        for (std::size_t k = 0; k < length; ++k) {
            switch (data & 3) {
            case 0: out.push_back(source.at(out.size())); break;
            case 1: out.push_back(patch.at(pos++)); ++facts.LiteralBytes; break;
            default: break;
            }
        }
        if ((data & 3) >= 2) {
            const std::uint64_t d = number();
            std::int64_t& rel = (data & 3) == 2 ? sourceRel : targetRel;
            // The lowest bit is the sign, so 5 means -2. Both positions carry over from one copy
            // command to the next.
            rel += (d & 1 ? -1 : 1) * std::int64_t(d >> 1);
            // Copied a byte at a time, because a copy from the target may read bytes that this
            // same command has just appended.
            for (std::size_t k = 0; k < length; ++k)
                out.push_back((data & 3) == 2 ? source.at(std::size_t(rel++)) : out.at(std::size_t(rel++)));
        }
    }
    return facts;
}

TPatchFacts TinyIps(const Bytes& source, const Bytes& patch)
{
    if (std::string(patch.begin(), patch.begin() + 5) != "PATCH")
        throw std::runtime_error("no PATCH");
    TPatchFacts facts;
    facts.Target = source;
    std::size_t pos = 5;
    auto be = [&](int n) {
        std::size_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | patch.at(pos++);
        return v;
    };
    for (;;) {
        const std::size_t offset = be(3);
        if (offset == kEofOffset)  // "EOF"
            break;
        std::size_t length = be(2);
        // Noted before a run's real length is read, so a run record is listed with length 0.
        facts.RecordStarts.push_back(offset);
        facts.RecordLengths.push_back(length);
        // A zero length marks a run: a two-byte count, then the one byte to repeat. It adds
        // nothing to LiteralBytes.
        if (length == 0) {
            length = be(2);
            const std::uint8_t v = patch.at(pos++);
            facts.Target.resize(std::max(facts.Target.size(), offset + length));
            std::fill_n(facts.Target.begin() + std::ptrdiff_t(offset), length, v);
            continue;
        }
        // A record may lie beyond the present end; resize fills the gap with zeros. The max keeps
        // a record inside the image from shortening it.
        facts.Target.resize(std::max(facts.Target.size(), offset + length));
        for (std::size_t k = 0; k < length; ++k)
            facts.Target[offset + k] = patch.at(pos++);
        facts.LiteralBytes += length;
    }
    if (pos != patch.size())
        throw std::runtime_error("bytes after EOF");
    return facts;
}

