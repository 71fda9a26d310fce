// Fuzzes ROM loading (see RomInput.h for how an input becomes an image).
//
// Whatever the image, loading throws nothing but EInputError, and then or on
// WrongRom leaves the fonts and offsets alone. A recognised image:
//   * decodes every pixel to the colour of its stored code, and every
//     decoded pixel has a code again;
//   * encoded with no edit gives the image back byte for byte;
//   * exported as the exchange BMP and imported back into blank sets, then
//     encoded, gives the image back byte for byte too.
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

bool FontsUntouched(const TFontData& data)
{
    const TFontData fresh;
    return data.MainFontBitmap == fresh.MainFontBitmap && data.YellowFontBitmap == fresh.YellowFontBitmap
           && data.MainFontOffset == fresh.MainFontOffset && data.YellowFontOffset == fresh.YellowFontOffset;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    const std::vector<std::uint8_t> image = fuzzrom::ImageFromInput(input, size);
    const TRelease* release = FindRelease(ReadSerialText(image));

    TFontData data;
    TLoadOutcome outcome;
    try {
        outcome = LoadFontFromImage(data, image);
    } catch (const EInputError&) {
        // Recognised but too short for its fonts.
        FUZZ_CHECK(release != nullptr);
        FUZZ_CHECK(image.size() < fuzzrom::FontsEnd(*release));
        FUZZ_CHECK(!data.RomLoaded);
        FUZZ_CHECK(FontsUntouched(data));
        return 0;
    }
    FUZZ_CHECK(data.RomImage == image);
    FUZZ_CHECK(data.RomSerial == ReadSerialText(image));

    if (outcome == TLoadOutcome::WrongRom) {
        FUZZ_CHECK(release == nullptr);
        FUZZ_CHECK(!data.RomLoaded);
        FUZZ_CHECK(FontsUntouched(data));
        return 0;
    }

    FUZZ_CHECK(release != nullptr);
    FUZZ_CHECK(data.RomLoaded);
    FUZZ_CHECK(data.MainFontOffset == release->MainFontOffset);
    FUZZ_CHECK(data.YellowFontOffset == release->YellowFontOffset);
    CheckDecodedPixels(image, data);
    FUZZ_CHECK(FindUncodedPixels(data).empty());

    // Saved with no edit.
    TFontData saved = data;
    EncodeFontSets(saved);
    FUZZ_CHECK(saved.RomImage == image);

    // Exported, imported into blank sets, saved.
    const TBitmap32 picture = BuildExchangePicture(data.MainFontBitmap, data.YellowFontBitmap);
    FUZZ_CHECK(picture.Width() == ExchangeWidth && picture.Height() == ExchangeHeight);
    const TBitmap32 readBack = ReadPicture(EncodeBmp32(picture), "bmp");
    FUZZ_CHECK(readBack == picture);
    TFontData imported = data;
    imported.MainFontBitmap.Clear(0);
    imported.YellowFontBitmap.Clear(0);
    CopyPictureIntoFontSets(readBack, imported.MainFontBitmap, imported.YellowFontBitmap);
    FUZZ_CHECK(imported.MainFontBitmap == data.MainFontBitmap);
    FUZZ_CHECK(imported.YellowFontBitmap == data.YellowFontBitmap);
    EncodeFontSets(imported);
    FUZZ_CHECK(imported.RomImage == image);
    return 0;
}
