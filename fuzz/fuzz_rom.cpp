// Fuzzes ROM loading (see RomInput.h for how an input becomes a file).
//
// The file is taken as plain when its serial is known, else as a copier's
// interleaved dump when it has that shape and its de-interleaved image's
// serial is known (RomInput.h has a reference de-interleaver of its own).
// Whatever the file, loading throws nothing but EInputError, and then or on
// WrongRom leaves the data empty (the result says what the file holds). A
// recognised image:
//   * decodes every pixel to the colour of its stored code, and every
//     decoded pixel has a code again;
//   * encoded with no edit gives the image back byte for byte, and the file
//     in its layout;
//   * exported as the exchange BMP and imported back into blank sets, then
//     encoded, gives the image back byte for byte too;
//   * with one pixel changed, encodes to an image that differs in that byte
//     and, when the checksum was valid at open, in the two checksum bytes
//     (the checksum valid again), and in nothing else.
#include "FuzzCommon.h"
#include "RomInput.h"

#include "exchange/Exchange.h"
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

bool StateUntouched(const TFontData& data)
{
    const TFontData fresh;
    return data.FontBitmap(FontSet::Main) == fresh.FontBitmap(FontSet::Main)
           && data.FontBitmap(FontSet::Yellow) == fresh.FontBitmap(FontSet::Yellow)
           && data.FontOffset(FontSet::Main) == fresh.FontOffset(FontSet::Main)
           && data.FontOffset(FontSet::Yellow) == fresh.FontOffset(FontSet::Yellow) && data.RomImage().empty()
           && data.OpenedImage().empty() && data.Layout() == TRomLayout::Plain && data.CopierHeader().empty()
           && !data.ChecksumValidAtOpen();
}

void CheckDecodedPixels(const std::vector<std::uint8_t>& image, const TFontData& data)
{
    for (FontSet set : AllFontSets) {
        const TBitmap32& bmp = data.FontBitmap(set);
        const std::uint8_t* stored = image.data() + data.FontOffset(set);
        FUZZ_CHECK(bmp.Width() == FontSetLayout(set).Width && bmp.Height() == FontHeight);
        for (int k = 0; k < FontSetLayout(set).Bytes; ++k) {
            const int p = 2 * k;
            FUZZ_CHECK(bmp.Pixel(p % bmp.Width(), p / bmp.Width()) == GetColor(stored[k] >> 4));
            FUZZ_CHECK(bmp.Pixel((p + 1) % bmp.Width(), (p + 1) / bmp.Width()) == GetColor(stored[k] & 15));
        }
    }
}

void CheckOneEdit(const TFontData& data, const std::vector<std::uint8_t>& image)
{
    TFontData edited = data;
    const std::size_t at = std::size_t(data.FontOffset(FontSet::Main));
    const int code = (image[at] >> 4) == 1 ? 6 : 1;
    edited.FontBitmap(FontSet::Main).SetPixel(0, 0, GetColor(code));
    EncodeFontSets(edited);

    // Compared whole, not byte by byte: the fuzzer traces every comparison
    // the loops make, and an image is about 450 KB.
    std::vector<std::uint8_t> expected = image;
    expected[at] = std::uint8_t((code << 4) | (image[at] & 15));
    if (data.ChecksumValidAtOpen()) {
        const std::uint16_t sum = fuzzrom::Checksum(expected);
        expected[398] = std::uint8_t(sum >> 8);
        expected[399] = std::uint8_t(sum & 0xFF);
    }
    FUZZ_CHECK(edited.RomImage() == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    fuzzrom::TRomFile rom = fuzzrom::RomFileFromInput(input, size);
    const std::vector<std::uint8_t>& file = rom.File;

    // What the load must find, by the reference rules.
    const TRelease* release = FindRelease(ReadSerialText(file));
    std::vector<std::uint8_t> image = file;
    bool interleaved = false;
    if (!release && fuzzrom::HasDumpShape(file)) {
        std::vector<std::uint8_t> plain = rom.DumpedImage.empty() ? fuzzrom::Undump(file) : std::move(rom.DumpedImage);
        if (const TRelease* r = FindRelease(ReadSerialText(plain))) {
            release = r;
            image = std::move(plain);
            interleaved = true;
        }
    }

    TFontData data;
    TLoadResult result;
    try {
        result = LoadFontFromImage(data, file);
    } catch (const EInputError&) {
        // Recognised but too short for its fonts.
        FUZZ_CHECK(release != nullptr);
        FUZZ_CHECK(image.size() < fuzzrom::FontsEnd(*release));
        FUZZ_CHECK(!data.Loaded());
        FUZZ_CHECK(StateUntouched(data));
        return 0;
    }

    if (result.Outcome == TLoadOutcome::WrongRom) {
        FUZZ_CHECK(release == nullptr);
        FUZZ_CHECK(!data.Loaded());
        FUZZ_CHECK(result.Serial == ReadSerialText(file));
        FUZZ_CHECK(result.Details == DescribeUnrecognisedImage(file));
        FUZZ_CHECK(StateUntouched(data));
        return 0;
    }

    FUZZ_CHECK(release != nullptr);
    FUZZ_CHECK(data.Loaded());
    FUZZ_CHECK(data.RomImage() == image);
    FUZZ_CHECK(data.OpenedImage() == image);
    FUZZ_CHECK(data.RomSerial() == ReadSerialText(image));
    FUZZ_CHECK(data.Layout() == (interleaved ? TRomLayout::Interleaved : TRomLayout::Plain));
    FUZZ_CHECK(data.CopierHeader()
               == (interleaved ? std::vector<std::uint8_t>(file.begin(), file.begin() + 512) : std::vector<std::uint8_t>()));
    FUZZ_CHECK(data.ChecksumValidAtOpen()
               == (fuzzrom::HasChecksum(image) && fuzzrom::StoredChecksum(image) == fuzzrom::Checksum(image)));
    FUZZ_CHECK(data.FontOffset(FontSet::Main) == release->MainFontOffset);
    FUZZ_CHECK(data.FontOffset(FontSet::Yellow) == release->YellowFontOffset);
    CheckDecodedPixels(image, data);
    FUZZ_CHECK(FindUncodedPixels(data).empty());

    // Saved with no edit.
    TFontData saved = data;
    EncodeFontSets(saved);
    FUZZ_CHECK(saved.RomImage() == image);
    FUZZ_CHECK(RomFileBytes(saved) == file);

    // Exported, imported into blank sets, saved.
    const TBitmap32 picture = BuildExchangePicture(data.FontBitmap(FontSet::Main), data.FontBitmap(FontSet::Yellow));
    FUZZ_CHECK(picture.Width() == ExchangeWidth && picture.Height() == ExchangeHeight);
    const TBitmap32 readBack = ReadPicture(EncodeBmp32(picture), "bmp", QtPictureDecoder());
    FUZZ_CHECK(readBack == picture);
    TFontData imported = data;
    imported.FontBitmap(FontSet::Main).Clear(0);
    imported.FontBitmap(FontSet::Yellow).Clear(0);
    CopyPictureIntoFontSets(readBack, imported.FontBitmap(FontSet::Main), imported.FontBitmap(FontSet::Yellow));
    FUZZ_CHECK(imported.FontBitmap(FontSet::Main) == data.FontBitmap(FontSet::Main));
    FUZZ_CHECK(imported.FontBitmap(FontSet::Yellow) == data.FontBitmap(FontSet::Yellow));
    EncodeFontSets(imported);
    FUZZ_CHECK(imported.RomImage() == image);

    CheckOneEdit(data, image);
    return 0;
}
