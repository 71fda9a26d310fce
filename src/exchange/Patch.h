// Patches from the ROM image as opened to the image as saved, in the two
// formats patch users have: BPS (with CRC32s of source, target and patch) and
// IPS (offsets and bytes only). Both are made against plain images, never a
// copier's interleaved layout. docs/patches.md describes the bytes written.
#pragma once

#include "fontdata/RomImage.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// zlib's CRC-32 of `bytes` (the checksum BPS patches and recovery copies
// carry).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

enum class TPatchFormat { Bps, Ips };

// The format a patch file named `fileName` is written in, by its suffix
// (".bps" or ".ips", any case); none for any other name.
std::optional<TPatchFormat> PatchFormatOfName(const QString& fileName);

// IPS offsets are 3 bytes: images longer than this cannot be patched by IPS.
constexpr std::size_t MaxIpsImageSize = std::size_t(1) << 24;

// Appends `value` as a BPS number: 7 bits a byte, lowest first, the last
// byte marked by bit 7, one subtracted after each byte that is not the last.
void AppendBpsNumber(std::vector<std::uint8_t>& out, std::uint64_t value);

// A BPS patch from `source` to `target`: "BPS1", the two sizes, no metadata,
// SourceRead actions for unchanged runs and TargetRead actions for changed
// ones (bytes past the source's end count as changed), then the CRC32s of
// source, target and patch.
std::vector<std::uint8_t> MakeBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);

// An IPS patch from `source` to `target`, of the same size: "PATCH", one
// record a run of changed bytes (split at 65535 bytes), "EOF".
std::vector<std::uint8_t> MakeIps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);

// MakeBps or MakeIps.
std::vector<std::uint8_t> MakePatch(TPatchFormat format, std::span<const std::uint8_t> source,
                                    std::span<const std::uint8_t> target);

// The target that `patch` makes of `source`. A patch that does not fit
// (damaged, cut short, made for another source) throws EInputError.
// ApplyBps checks, in this order and before it allocates the target: the
// magic, the patch's own CRC32, the source's size and CRC32 (a refusal names
// both sizes and CRC32s), a target no larger than MaxRomFileSize and
// metadata inside the patch; then every action's length and every copy's
// cursor against the source, the target and the bytes written so far, and
// last the target's CRC32. Its texts: "The patch is damaged: <why>." and
// "The patch was made for another ROM image: ...".
std::vector<std::uint8_t> ApplyBps(std::span<const std::uint8_t> source, const std::vector<std::uint8_t>& patch);
std::vector<std::uint8_t> ApplyIps(std::span<const std::uint8_t> source, const std::vector<std::uint8_t>& patch);
std::vector<std::uint8_t> ApplyPatch(TPatchFormat format, std::span<const std::uint8_t> source,
                                     const std::vector<std::uint8_t>& patch);

// What File > Save Patch and `quillfont import --patch` do: EncodeFontSets
// (with its refusals), a patch from OpenedImage to the encoded RomImage,
// applied in memory to OpenedImage to check that it gives RomImage, then
// written to `file` safely (WriteWholeFile). Nothing is written on any
// failure.
void WritePatch(TFontData& data, const QString& file, TPatchFormat format);

// The plain image of `cleanRom`, a ROM file a patch for `data` is to start
// from instead of the ROM as opened: read whole and recognised as LoadFont
// recognises a ROM (a copier's dump gives its plain image). A file that is
// no known release, or another release than the one `data` holds, throws
// EInputError naming the file and what it is; so do LoadFont's errors.
std::vector<std::uint8_t> ReadPatchBase(const TFontData& data, const QString& cleanRom);

// WritePatch from `base` (ReadPatchBase's image) instead of the ROM as
// opened: EncodeFontSets, a patch from `base` to the encoded RomImage,
// applied in memory to `base` to check that it gives RomImage, written to
// `file` safely. The patch turns the clean ROM into what Save ROM would
// write now (as a plain image). Nothing is written on any failure.
void WritePatchAgainst(TFontData& data, std::span<const std::uint8_t> base, const QString& file,
                       TPatchFormat format);
// Both in one: reads `cleanRom`, then writes the patch; what
// `quillfont import ... --patch OUT --patch-base CLEAN` does.
void WritePatchAgainst(TFontData& data, const QString& cleanRom, const QString& file, TPatchFormat format);
