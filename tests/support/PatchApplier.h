// Patch appliers written in the tests from the BPS and IPS format
// descriptions, apart from the editor's own (exchange/Patch.h), so that a
// fault shared by our writer and our applier still shows. Shared by the
// patch tests and the window's patch tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What the test appliers learn about a patch besides its result.
struct TPatchFacts {
    std::vector<std::uint8_t> Target;
    std::size_t LiteralBytes = 0;           // bytes the patch carries (TargetRead / record data)
    std::vector<std::size_t> RecordStarts;  // IPS
    std::vector<std::size_t> RecordLengths; // IPS
    std::uint64_t SourceSize = 0, TargetSize = 0;  // BPS header
    // BPS footer: the three CRC-32s as the patch stores them, checked by the
    // tests against zlib's, not here.
    std::uint32_t SourceCrc = 0, TargetCrc = 0, PatchCrc = 0;
};

// Applies a BPS patch and records its header and footer. Sizes and CRCs are
// recorded, not checked, so that each test's expectations on them can fail.
// A patch without the "BPS1" magic throws std::runtime_error.
TPatchFacts TinyBps(const std::vector<std::uint8_t>& source, const std::vector<std::uint8_t>& patch);

// Applies an IPS patch ("PATCH", records, "EOF") and records where its
// records start and how long they are. A patch without the magic, or with
// bytes after "EOF", throws std::runtime_error.
TPatchFacts TinyIps(const std::vector<std::uint8_t>& source, const std::vector<std::uint8_t>& patch);
