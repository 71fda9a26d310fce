// The in-memory ROM image, release recognition, and the 4-bit font codec.
//
// File layout: the 7 serial bytes at offset 387 name the release, which
// fixes the offsets of the two font sets. Each set is stored row by row, top
// row first, two pixels a byte: bits 7-4 the left pixel, bits 3-0 the right.
// Every byte outside the two sets is carried through unchanged.
#pragma once

#include "FontSet.h"
#include "gfx/Bitmap32.h"

#include <QString>

#include <cstdint>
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

    int FontOffset(FontSet set) const { return set == FontSet::Main ? MainFontOffset : YellowFontOffset; }
};

// The two known releases; nullptr for any other serial text.
const TRelease* FindRelease(std::string_view serialText);
const TRelease& ReleaseMK();  // "4D4B2D31353639"
const TRelease& ReleaseG();   // "472D3431333220"

// The font data of the editor's state.
struct TFontData {
    std::vector<std::uint8_t> RomImage;  // the whole file as last read
    TBitmap32 MainFontBitmap{392, FontHeight};
    TBitmap32 YellowFontBitmap{368, FontHeight};
    int MainFontOffset = 0;              // of the last recognised file
    int YellowFontOffset = 0;
    std::string RomSerial;               // hex text of the last file's serial
    bool RomLoaded = false;              // the last load recognised its file

    TBitmap32& FontBitmap(FontSet set) { return set == FontSet::Main ? MainFontBitmap : YellowFontBitmap; }
    const TBitmap32& FontBitmap(FontSet set) const { return set == FontSet::Main ? MainFontBitmap : YellowFontBitmap; }
    int FontOffset(FontSet set) const { return set == FontSet::Main ? MainFontOffset : YellowFontOffset; }
};

enum class TLoadOutcome { Loaded, WrongRom };

// Serial text of an image: two upper-case hex digits a byte, as many as the
// image holds of the 7 (so a short file gives a short, unmatched text).
std::string ReadSerialText(const std::vector<std::uint8_t>& image);

// Takes `image` as the ROM image and decodes both sets. WrongRom when the
// serial names no release: then only RomImage and RomSerial change. A
// recognised image too short to hold both sets throws EInputError and leaves
// the bitmaps and offsets as they were. RomLoaded is true only on Loaded.
TLoadOutcome LoadFontFromImage(TFontData& data, std::vector<std::uint8_t> image);

// Reads the file and loads it as LoadFontFromImage does. File errors throw
// EFileError before anything changes but RomLoaded (false).
TLoadOutcome LoadFont(TFontData& data, const QString& ROMFile);

// What reporting on a ROM file and exporting its fonts need: the file's size,
// its serial and both sets decoded, without the rest of the image (which
// nothing here could write back).
struct TRomFonts {
    std::int64_t FileSize = 0;            // bytes, of the last file read
    std::string RomSerial;                // hex text of the last file's serial
    TBitmap32 MainFontBitmap{392, FontHeight};
    TBitmap32 YellowFontBitmap{368, FontHeight};
    int MainFontOffset = 0;               // of the last recognised file
    int YellowFontOffset = 0;

    const TBitmap32& FontBitmap(FontSet set) const { return set == FontSet::Main ? MainFontBitmap : YellowFontBitmap; }
    int FontOffset(FontSet set) const { return set == FontSet::Main ? MainFontOffset : YellowFontOffset; }
};

// Reads only the serial and, for a known release, its two font areas (about
// 3 KB, whatever the file's size), with LoadFont's outcomes and errors: the
// same EFileError texts for a file that cannot be opened, a folder or a file
// over MaxRomFileSize; WrongRom (only FileSize and RomSerial change) for an
// unknown serial; the same EInputError for a recognised file too short to
// hold both sets, leaving bitmaps and offsets as they were.
TLoadOutcome ReadFontAreas(TRomFonts& fonts, const QString& ROMFile);

// Decodes `layout.Bytes` packed bytes into a bitmap of the set's size.
void DecodeFontSet(const std::uint8_t* bytes, TBitmap32& bitmap);

// A pixel whose colour has no code.
struct TUncodedPixel {
    FontSet Set;
    int Column, Row;
    TColor32 Color;
};
// Every pixel of both sets that has no code, Main first, in storage order.
std::vector<TUncodedPixel> FindUncodedPixels(const TFontData& data);

// Encodes both bitmaps into RomImage at the recognised offsets. A pixel pair
// neither of whose colours has a code throws EConvertError "'$' is not a
// valid integer value"; a pair with exactly one such pixel throws
// EInputError naming the set, column and row. On a throw RomImage is left as
// it was.
void EncodeFontSets(TFontData& data);

// EncodeFontSets, then writes the whole image to ROMFile safely.
void WriteFont(TFontData& data, const QString& ROMFile);
