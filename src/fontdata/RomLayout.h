// How a ROM file holds its image, and the cartridge header's checksum.
//
// Plain: the file is the image, byte for byte.
// Interleaved (the dumps old floppy-disk copiers wrote): a 512-byte copier
// header whose bytes 8 and 9 are 0xAA and 0xBB, then the image in 16 KiB
// blocks. Within a block, byte i (i < 8192) is image byte 2i + 1 of the
// block's 16 KiB and byte 8192 + i is image byte 2i: the odd addresses
// first, then the even ones.
//
// Header checksum: big-endian at image offset 398, the 16-bit sum (wrapping
// at 65536) of the image's big-endian 16-bit words from offset 512 to the
// end. Only images of at least 512 bytes and of even length have one here.
#pragma once

#include "RomBytes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class TRomLayout { Plain, Interleaved };

constexpr std::size_t CopierHeaderSize = 512;
constexpr std::size_t CopierBlockSize = 16 * 1024;
constexpr std::size_t ChecksumOffset = 398;
constexpr std::size_t ChecksumFirstByte = 512;

// Whether `file` has the copier header's marks and, after the header, one or
// more whole blocks.
bool HasInterleavedShape(std::span<const std::uint8_t> file);

// The plain image of an interleaved file (one that HasInterleavedShape):
// the blocks after the header, each put back in address order. Every byte
// of the image is written.
TRomBytes Deinterleave(std::span<const std::uint8_t> file);

// The interleaved file of a plain image: `header` (CopierHeaderSize bytes),
// then the image's blocks. The image's size is a whole number of blocks,
// which holds for every image Deinterleave made.
std::vector<std::uint8_t> Interleave(std::span<const std::uint8_t> header, std::span<const std::uint8_t> image);

// Whether the image is long enough and of even length to carry the checksum.
bool HasHeaderChecksum(std::span<const std::uint8_t> image);

// The checksum stored at offset 398 and the one the image's words give.
// Both need HasHeaderChecksum(image).
std::uint16_t StoredHeaderChecksum(std::span<const std::uint8_t> image);
std::uint16_t ComputeHeaderChecksum(std::span<const std::uint8_t> image);

// Whether the image carries a checksum that matches its words.
bool HeaderChecksumValid(std::span<const std::uint8_t> image);

// Stores the computed checksum at offset 398. Needs HasHeaderChecksum(image).
void StoreHeaderChecksum(std::span<std::uint8_t> image);
