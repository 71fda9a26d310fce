// Recovery copies: what brings an unsaved document back after a crash, a
// kill or a power cut. A copy holds the ROM file it was made from (its path,
// and its size and CRC-32 as opened, so that a changed file is noticed), a
// BPS patch from the plain image as opened to the document's image now, the
// pixels that image cannot hold exactly, both glyph maps as BMFont text, and
// the scene (set, view, edit window) with the time it was written.
//
// The file, format 1 (integers little-endian, sizes in bytes):
//   the magic line "Quillmarch recovery copy\n" (25 bytes)
//   u32 format (1)
//   u64 the whole file's size, this field and the closing CRC included
//   u32 n, then n bytes: the ROM path, UTF-8, absolute (1 .. MaxRecoveryPathBytes, no zero byte)
//   u64 the ROM file's size as opened (<= MaxRomFileSize)
//   u32 the ROM file's CRC-32 as opened (zlib's crc32 of the whole file)
//   u8  the set (0 Main, 1 Yellow)
//   u8  the italic view (0 or 1)
//   u32 the edit window's position (its left strip column, < the set's width)
//   i64 the time written, seconds since 1970-01-01 00:00 UTC (0 .. MaxRecoveryTime)
//   the Main map, then the Yellow map: u8 0 (none), or u8 1, u32 n and n bytes (n <= MaxRecoveryMapBytes)
//   u32 count (<= MaxRecoveryKeptPixels), then count kept pixels of 8 bytes
//       each: u8 set, u16 column, u8 row, u32 ARGB colour; in storage order
//       (Main first, rows top first, each left to right), no place twice
//   u32 n, then n bytes: the BPS patch (n <= MaxRecoveryPatchBytes)
//   u32 zlib's CRC-32 of every byte before it
// Every later format keeps the magic line, the format number and the size
// where they are and the CRC-32 at the end; a reader refuses a format it does
// not know, by its number, before it checks anything else. Every field has
// exactly one encoding, so a copy that decodes encodes to the same bytes.
#pragma once

#include "fontdata/FontSet.h"
#include "fontdata/RomImage.h"
#include "gfx/Bitmap32.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view RecoveryMagicLine = "Quillmarch recovery copy\n";
constexpr std::uint32_t RecoveryFormat = 1;
// Where the format number and the file's size stand.
constexpr std::size_t RecoveryFormatOffset = RecoveryMagicLine.size();
constexpr std::size_t RecoverySizeOffset = RecoveryFormatOffset + 4;

// The limits a reader checks before it allocates anything.
constexpr std::size_t MaxRecoveryPathBytes = 16 * 1024;
// The glyph map reader's own limit, so that any map it reads fits.
constexpr std::size_t MaxRecoveryMapBytes = 16 * 1024 * 1024;
// Every pixel of both sets (392 x 7 + 368 x 7).
constexpr std::size_t MaxRecoveryKeptPixels = 5320;
// A BPS patch between two images of MaxRomFileSize bytes whose every other
// byte differs: an action number and a literal a byte, and the header.
constexpr std::size_t MaxRecoveryPatchBytes = 2 * std::size_t(MaxRomFileSize) + 64 * 1024;
// The largest file those limits allow; a larger file is refused unread.
constexpr std::int64_t MaxRecoveryCopyBytes = std::int64_t(RecoverySizeOffset + 8 + 4 + MaxRecoveryPathBytes + 8
                                                           + 4 + 1 + 1 + 4 + 8 + 2 * (1 + 4 + MaxRecoveryMapBytes)
                                                           + 4 + 8 * MaxRecoveryKeptPixels + 4
                                                           + MaxRecoveryPatchBytes + 4);
// 9999-12-31 23:59:59 UTC.
constexpr std::int64_t MaxRecoveryTime = 253402300799;
// The suffix of a copy's file name.
constexpr std::string_view RecoverySuffix = ".recovery";

// A ROM file as a copy recognises it: its size and zlib's CRC-32 of all of
// its bytes (the file, not the plain image: a copier's dump keeps its header
// and layout).
struct TRomFileIdentity {
    std::uint64_t Size = 0;
    std::uint32_t Crc32 = 0;
    friend bool operator==(const TRomFileIdentity&, const TRomFileIdentity&) = default;
};

// The identity of a file with these bytes.
TRomFileIdentity IdentityOfRomFile(std::span<const std::uint8_t> file);
// The identity of the file `data` was loaded from (a whole-image load, not
// ReadFontSets' plain read), rebuilt from its image as opened and its
// layout: the file as it was read, without reading it again.
TRomFileIdentity OpenedRomFileIdentity(const TFontData& data);
// "524288 bytes, CRC-32 1A2B3C4D" (eight upper-case hex digits).
std::string DescribeRomFileIdentity(const TRomFileIdentity& identity);

// A pixel whose colour the ROM image cannot hold exactly: a colour without
// a code, or a code's colour with another alpha. Column and row count from
// 0 at the set's top left.
struct TKeptPixel {
    FontSet Set = FontSet::Main;
    int Column = 0;
    int Row = 0;
    TColor32 Color = 0;
    friend bool operator==(const TKeptPixel&, const TKeptPixel&) = default;
};

struct TRecoveryCopy {
    QString RomPath;               // the ROM file, absolute, as the document opened it
    TRomFileIdentity Rom;          // that file as opened
    std::vector<std::uint8_t> Patch;  // BPS: the plain image as opened -> the document's image now
    // The pixels of both sets the patched image does not hold exactly, in
    // storage order: the image holds, there, the code the image as opened
    // had (a colour without a code) or the pixel's code (another alpha).
    std::vector<TKeptPixel> KeptPixels;
    // Each set's glyph map as its BMFont text (GlyphMapText), by
    // int(FontSet); none when the document has no map for the set.
    std::array<std::optional<std::string>, 2> Maps;
    FontSet Set = FontSet::Main;   // the set being edited
    bool Italic = false;           // the italic view
    int EditPosition = 0;          // the edit window's left strip column, 0 .. set width - 1
    std::int64_t TimeUtc = 0;      // when the copy was made, seconds since 1970-01-01 00:00 UTC
    friend bool operator==(const TRecoveryCopy&, const TRecoveryCopy&) = default;
};

// The copy's file bytes. A field past its limit (see above) throws
// EInternalError naming it: such a copy could not be read back.
std::vector<std::uint8_t> EncodeRecoveryCopy(const TRecoveryCopy& copy);

// The copy in `bytes`; `name` names the file in messages. Every size and
// number is checked before anything is allocated for it. Refusals throw
// EInputError:
//   "NAME" is no recovery copy: it does not begin with the line "Quillmarch recovery copy".
//   The recovery copy "NAME" is in format N; this editor reads format 1.
//   The recovery copy "NAME" is damaged: <what is wrong>.
// <what is wrong> names the field and its value: "it is cut short: it has 90
// of its 2000 bytes", "its checksum does not match its content", "its ROM
// path is 20000 bytes long, more than 16384", "its set is 7 (0 is Main, 1
// Yellow)", ...
TRecoveryCopy DecodeRecoveryCopy(std::span<const std::uint8_t> bytes, const QString& name);

// Encodes the copy and writes it to `path` through a temporary file in the
// same folder that replaces the file only once it is whole (WriteWholeFile),
// so that a crash or a failure while writing leaves the previous copy as it
// was. Creates the folder when it is missing. Failures throw EFileError (a
// field past its limit, EInternalError), and then nothing was written.
void WriteRecoveryCopy(const QString& path, const TRecoveryCopy& copy);

// Reads and decodes the copy at `path` (the path names it in messages). A
// file that cannot be read, or is larger than MaxRecoveryCopyBytes, throws
// EFileError; a refused copy, DecodeRecoveryCopy's EInputError.
TRecoveryCopy ReadRecoveryCopy(const QString& path);

// ---- the document and the copy ---------------------------------------------

// Sets the copy's Rom, Patch and KeptPixels for `data` (a whole-image load;
// its image as opened is the patch's source) whose sets' pixels are now
// `main` and `yellow` (each its set's size; else EInternalError): the sets
// are encoded into a copy of the image as a save encodes them, and each
// pixel whose colour is not exactly its code's goes to KeptPixels. `data`
// is not changed. Nothing is refused for the pixels' colours.
void StoreRecoveryImage(TRecoveryCopy& copy, const TFontData& data, const TBitmap32& main, const TBitmap32& yellow);

// What a copy brings back.
struct TRecoveredImage {
    std::vector<std::uint8_t> Image;   // the plain image the patch makes
    std::array<TBitmap32, 2> Sets;     // both sets' pixels, by int(FontSet), the kept pixels put back
};

// Applies the copy to `data`, the ROM it was made from as opened (whole-image
// load): its patch to data.OpenedImage() (ApplyBps, with its checks), both
// sets decoded from the result and the kept pixels put back. A patch made
// for another image, or an image that is no ROM of data's release or too
// short for its sets, throws EInputError.
TRecoveredImage RecoverImage(const TRecoveryCopy& copy, const TFontData& data);

// Why `file` (a ROM file's bytes) is not the file the copy was made from:
// "it has 524290 bytes, CRC-32 0A0B0C0D; the copy was made from 524288
// bytes, CRC-32 1A2B3C4D"; none when it is.
std::optional<std::string> RomFileMismatch(const TRecoveryCopy& copy, std::span<const std::uint8_t> file);
// The same for a file known by its identity (OpenedRomFileIdentity of the ROM
// a document opened).
std::optional<std::string> RomFileMismatch(const TRecoveryCopy& copy, const TRomFileIdentity& found);

// ---- where copies are kept ------------------------------------------------

// The folder of the recovery copies: the user's application data folder
// (QStandardPaths::AppDataLocation, which needs the application's name set)
// and "/recovery".
QString RecoveryFolder();

// The file name of the one copy for the ROM file at `romPath`: a readable
// stem (the file's own name, links resolved, without its last suffix;
// characters other than letters, digits, '-', '_' and '.' as '_'; at most
// 40 of them; "rom" when that leaves nothing), '-', the first 16 hex digits
// of the SHA-256 of the file's canonical absolute path (for a file that is
// gone, its folder's canonical path and its name), and ".recovery":
// "game-3f2a9c1b7d4e5f60.recovery". Two paths to one file (a link, "..")
// give one name.
QString RecoveryFileName(const QString& romPath);

// `folder` + '/' + RecoveryFileName(romPath).
QString RecoveryCopyPath(const QString& romPath, const QString& folder = RecoveryFolder());

// The paths of the files in `folder` whose names end in ".recovery", in name
// order; none when the folder does not exist. Nothing is read or checked.
QStringList ListRecoveryCopies(const QString& folder = RecoveryFolder());

// The copies in `folder` for the ROM file at `romPath`: its copy
// (RecoveryCopyPath), when there is one, then the copies put aside for it
// (ParkedRecoveryCopyPath), oldest first.
QStringList RecoveryCopiesOf(const QString& romPath, const QString& folder);
// Where a copy for `romPath` that the editor did not write itself (one the
// user put off with Later) goes before the editor writes its own: its
// name with "-later-N" before the suffix, N the first number free.
QString ParkedRecoveryCopyPath(const QString& romPath, const QString& folder);
