// The in-memory ROM image, release recognition, and the 4-bit font codec.
//
// Image layout (offsets in the plain image; RomLayout.h has how a file holds
// it): the 7 serial bytes at offset 387 name the release, which fixes the
// offsets of the two font sets. Each set is stored row by row, top row first,
// two pixels a byte: bits 7-4 the left pixel, bits 3-0 the right. Every byte
// outside the two sets and the header checksum is carried through unchanged.
#pragma once

#include "Errors.h"
#include "FontSet.h"
#include "RomBytes.h"
#include "RomLayout.h"
#include "gfx/Bitmap32.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr int SerialOffset = 387;
constexpr int SerialLength = 7;
// No cartridge comes near this; a larger file is refused before it is read.
constexpr std::int64_t MaxRomFileSize = 256LL * 1024 * 1024;

struct TRelease {
    std::string_view Serial;  // 14 upper-case hex digits
    int MainFontOffset;
    int YellowFontOffset;
    std::string_view Name;    // as messages name it: "MK", "G"

    int FontOffset(FontSet set) const { return set == FontSet::Main ? MainFontOffset : YellowFontOffset; }
};

// The two known releases; nullptr for any other serial text.
const TRelease* FindRelease(std::string_view serialText);
const TRelease& ReleaseMK();  // "4D4B2D31353639"
const TRelease& ReleaseG();   // "472D3431333220"

// How messages name a release: its name and its serial as text, trailing
// blanks dropped, a byte outside printable ASCII as \xNN: `release G,
// serial "G-4132"`, `release MK, serial "MK-1569"`.
std::string ReleaseText(const TRelease& release);
// Serial bytes as messages show them: printable ASCII as it is, any other
// byte (and a quote or a backslash) as \xNN.
std::string SerialBytesText(std::span<const std::uint8_t> serial);

enum class TLoadOutcome { Loaded, WrongRom };

// What a load gives back. After WrongRom it says what the refused file holds
// (for the refusal's texts), since the refusal leaves the TFontData as it was.
struct TLoadResult {
    TLoadOutcome Outcome = TLoadOutcome::Loaded;
    std::string Serial;   // WrongRom: ReadSerialText of the file's plain reading; else empty
    std::string Details;  // WrongRom: DescribeUnrecognisedImage of the file; else empty
};

class TFontData;
TLoadResult LoadFontFromImage(TFontData& data, TRomBytes file);
TLoadResult ReadFontSets(TFontData& data, const QString& ROMFile);
void EncodeFontSets(TFontData& data);

// The font data of the editor's state: either empty (nothing recognised; a
// default-constructed one) or one recognised load, whose release, layout,
// bitmaps and images all belong to the same file. A refused load leaves it
// as it was. Only the loads and the encode change anything but the bitmaps'
// pixels.
class TFontData {
public:
    // A load recognised its file (the bitmaps hold its sets).
    bool Loaded() const { return release_ != nullptr; }
    // The recognised release; nullptr while empty.
    const TRelease* Release() const { return release_; }
    // The release's serial as hex text; empty while empty.
    std::string RomSerial() const { return release_ ? std::string(release_->Serial) : std::string(); }
    // Where the set starts in the plain image; 0 while empty.
    int FontOffset(FontSet set) const { return release_ ? release_->FontOffset(set) : 0; }
    TRomLayout Layout() const { return layout_; }
    // Interleaved: the file's 512 header bytes; Plain: empty.
    const std::vector<std::uint8_t>& CopierHeader() const { return copierHeader_; }

    // Column x, row y of a set's bitmap is that set's pixel; the bitmaps are
    // FontSetLayout(set).Width x FontHeight.
    TBitmap32& FontBitmap(FontSet set) { return bitmaps_[int(set)]; }
    const TBitmap32& FontBitmap(FontSet set) const { return bitmaps_[int(set)]; }

    // The working plain image: the image as opened (an interleaved file
    // de-interleaved) until a save, then what the last save encoded. Empty
    // while empty, and after ReadFontSets' plain read, which reads no image.
    const TRomBytes& RomImage() const { return saved_ ? *saved_ : opened_; }
    // The plain image exactly as the load read it; saves never change it.
    // Every patch is made from it.
    const TRomBytes& OpenedImage() const { return opened_; }
    // The header checksum matched the image as opened (worked out when a
    // save or a report needs it, not at every open).
    bool ChecksumValidAtOpen() const { return HeaderChecksumValid(opened_); }

private:
    friend TLoadResult LoadFontFromImage(TFontData& data, TRomBytes file);
    friend TLoadResult ReadFontSets(TFontData& data, const QString& ROMFile);
    friend void EncodeFontSets(TFontData& data);

    // Makes `image` the working image; the image as opened stays apart.
    void SetWorkingImage(TRomBytes image) { saved_ = std::move(image); }

    const TRelease* release_ = nullptr;
    TRomLayout layout_ = TRomLayout::Plain;
    std::vector<std::uint8_t> copierHeader_;
    TBitmap32 bitmaps_[2]{{FontSetLayout(FontSet::Main).Width, FontHeight},
                          {FontSetLayout(FontSet::Yellow).Width, FontHeight}};
    // The image as opened, and the working image once a save made one: until
    // then the working image is the opened one, so an open holds the ROM once.
    TRomBytes opened_;
    std::optional<TRomBytes> saved_;
};



// Serial text of an image: two upper-case hex digits a byte, as many as the
// image holds of the 7 (so a short file gives a short, unmatched text).
std::string ReadSerialText(std::span<const std::uint8_t> image);

// Takes `file` as the bytes of a ROM file and loads it: as a plain image when
// its serial names a release; otherwise, when it has the interleaved shape
// (RomLayout.h) and its de-interleaved image's serial names a release, as
// that image. Then `data` becomes that load: the release, both sets decoded,
// the image as opened, Layout and CopierHeader. WrongRom when neither is
// recognised, with the file's serial and description in the result. A
// recognised image too short to hold both sets throws EInputError. A
// refusal of either kind leaves `data` as it was.
TLoadResult LoadFontFromImage(TFontData& data, TRomBytes file);
// The same with a copy of `file`.
TLoadResult LoadFontFromImage(TFontData& data, std::span<const std::uint8_t> file);

// What a file that no load recognises holds, for the refusal's second line:
// its size and the 7 bytes where a release's serial stands, as hex digits
// and, when every byte is printable ASCII, as that text in quotes:
// "524288 bytes, serial 41424344454647 ("ABCDEFG")". A file that ends before
// byte 394 says how much of a serial it holds: "12 bytes, too short to hold
// a serial", or "390 bytes, only the serial's first 3 bytes: 414243". Of a
// copier's dump only the plain reading is described.
std::string DescribeUnrecognisedImage(std::span<const std::uint8_t> file);

// Reads the file whole and loads it as LoadFontFromImage does. A file that
// cannot be read throws EFileError and leaves `data` as it was.
TLoadResult LoadFont(TFontData& data, const QString& ROMFile);

// What reading the fonts out of a file needs (quillfont export): both sets
// decoded, with LoadFont's outcomes and errors. Of a plain image only the
// serial and the two font areas are read, about 3 KB whatever the file's
// size; any other file is loaded whole by LoadFont, a copier's dump
// included. A plain read is a recognised load without its image: RomImage
// and OpenedImage are empty, so a save of it is refused (EInternalError).
// Every refusal leaves `data` as it was.
TLoadResult ReadFontSets(TFontData& data, const QString& ROMFile);

// Decodes `layout.Bytes` packed bytes into a bitmap of the set's size.
void DecodeFontSet(const std::uint8_t* bytes, TBitmap32& bitmap);

// A pixel whose colour has no code.
struct TUncodedPixel {
    FontSet Set;
    int Column, Row;  // font column from 0 at the bitmap's left, row from 0 at the top
    TColor32 Color;
};
// Where a pixel is, as every message names it: "font set Main, column 12,
// row 3" (font columns count from 0 at the bitmap's left).
std::string PixelPlaceText(const TUncodedPixel& pixel);
// Every pixel of both sets that has no code, Main first, in storage order.
std::vector<TUncodedPixel> FindUncodedPixels(const TFontData& data);
// Appends the pixels of `bitmap`, the pixels of `set`, that have no code, in
// storage order (rows top first, each left to right).
void AppendUncodedPixels(FontSet set, const TBitmap32& bitmap, std::vector<TUncodedPixel>& found);

// The refusal of a save that meets a pixel without a code: Pixel says where,
// so the editor can show it.
class EUncodedPixel : public EInputError {
public:
    // `pairWithoutCode`: the pixel's neighbour in its byte has no code either.
    EUncodedPixel(const TUncodedPixel& pixel, bool pairWithoutCode);
    // The same refusal, its text followed by `line` on a line of its own.
    EUncodedPixel(const EUncodedPixel& refusal, const std::string& line);
    TUncodedPixel Pixel;
};

// Encodes both bitmaps into RomImage at the recognised offsets and, when the
// header checksum was valid at open, stores the recomputed checksum; when it
// was not, those two bytes stay as they are. A pixel without a code throws
// EUncodedPixel for the first such pixel in storage order; data without an
// image that holds both sets (empty, or ReadFontSets' plain read) throws
// EInternalError. On a throw RomImage is left as it was.
void EncodeFontSets(TFontData& data);

// The bytes of the ROM file for RomImage as it stands, in the file's layout:
// the image itself, or the copier header and the interleaved blocks.
std::vector<std::uint8_t> RomFileBytes(const TFontData& data);

// EncodeFontSets, then writes RomFileBytes to ROMFile safely (WriteWholeFile).
void WriteFont(TFontData& data, const QString& ROMFile);
