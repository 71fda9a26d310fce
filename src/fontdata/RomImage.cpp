#include "RomImage.h"

#include "Errors.h"
#include "FileIO.h"
#include "Palette.h"


namespace {

const TRelease kReleaseMK{"4D4B2D31353639", 450622, 452078};
const TRelease kReleaseG{"472D3431333220", 449864, 451320};

const char kHex[] = "0123456789ABCDEF";

} // namespace

const TRelease& ReleaseMK() { return kReleaseMK; }
const TRelease& ReleaseG() { return kReleaseG; }

const TRelease* FindRelease(std::string_view serialText)
{
    if (serialText == kReleaseMK.Serial)
        return &kReleaseMK;
    if (serialText == kReleaseG.Serial)
        return &kReleaseG;
    return nullptr;
}

std::string ReadSerialText(const std::vector<std::uint8_t>& image)
{
    std::string text;
    for (std::size_t i = SerialOffset; i < std::size_t(SerialOffset + SerialLength) && i < image.size(); ++i) {
        text += kHex[image[i] >> 4];
        text += kHex[image[i] & 15];
    }
    return text;
}

void DecodeFontSet(const std::uint8_t* bytes, TBitmap32& bitmap)
{
    const std::size_t pixels = std::size_t(bitmap.Width()) * std::size_t(bitmap.Height());
    TColor32* out = bitmap.Bits();
    for (std::size_t k = 0; k < pixels / 2; ++k) {
        out[2 * k] = CodeColor(bytes[k] >> 4);
        out[2 * k + 1] = CodeColor(bytes[k] & 15);
    }
}

TLoadOutcome LoadFontFromImage(TFontData& data, std::vector<std::uint8_t> image)
{
    data.RomLoaded = false;
    data.RomImage = std::move(image);
    data.RomSerial = ReadSerialText(data.RomImage);
    const TRelease* release = FindRelease(data.RomSerial);
    if (!release)
        return TLoadOutcome::WrongRom;

    const std::size_t needed = std::size_t(release->YellowFontOffset) + std::size_t(FontSetLayout(1).Bytes);
    if (data.RomImage.size() < needed)
        throw EInputError("The file is recognised as release " + data.RomSerial + " but is too short to hold its fonts: it has "
                          + std::to_string(data.RomImage.size()) + " bytes, the fonts end at byte " + std::to_string(needed)
                          + ".");

    data.MainFontOffset = release->MainFontOffset;
    data.YellowFontOffset = release->YellowFontOffset;
    DecodeFontSet(data.RomImage.data() + data.MainFontOffset, data.MainFontBitmap);
    DecodeFontSet(data.RomImage.data() + data.YellowFontOffset, data.YellowFontBitmap);
    data.RomLoaded = true;
    return TLoadOutcome::Loaded;
}

TLoadOutcome LoadFont(TFontData& data, const QString& ROMFile)
{
    data.RomLoaded = false;
    return LoadFontFromImage(data, ReadWholeFile(ROMFile, MaxRomFileSize));
}

std::vector<TUncodedPixel> FindUncodedPixels(const TFontData& data)
{
    std::vector<TUncodedPixel> found;
    for (FontSet set : {FontSet(0), FontSet(1)}) {
        const TBitmap32& bmp = data.FontBitmap(set);
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                if (!ColorCode(bmp.Pixel(x, y)))
                    found.push_back({set, x, y, bmp.Pixel(x, y)});
    }
    return found;
}

void EncodeFontSets(TFontData& data)
{
    std::vector<std::uint8_t> image = data.RomImage;
    for (FontSet set : {FontSet(0), FontSet(1)}) {
        const TBitmap32& bmp = data.FontBitmap(set);
        const std::size_t offset = std::size_t(data.FontOffset(set));
        const std::size_t bytes = std::size_t(FontSetLayout(set).Bytes);
        if (image.size() < offset + bytes)
            image.resize(offset + bytes, 0);
        const TColor32* px = bmp.Bits();
        for (std::size_t k = 0; k < bytes; ++k) {
            const auto left = ColorCode(px[2 * k]);
            const auto right = ColorCode(px[2 * k + 1]);
            if (!left && !right)
                throw EConvertError("'$' is not a valid integer value");
            if (!left || !right) {
                const std::size_t p = left ? 2 * k + 1 : 2 * k;
                const int column = int(p % std::size_t(bmp.Width()));
                const int row = int(p / std::size_t(bmp.Width()));
                throw EInputError(std::string("Cannot save: pixel (column ") + std::to_string(column) + ", row "
                                  + std::to_string(row) + ") of font set " + FontSetLayout(set).Name + " has the colour "
                                  + ColourHex(px[p]) + ", which is not in the palette.");
            }
            image[offset + k] = std::uint8_t((*left << 4) | *right);
        }
    }
    data.RomImage = std::move(image);
}

void WriteFont(TFontData& data, const QString& ROMFile)
{
    EncodeFontSets(data);
    WriteWholeFile(ROMFile, data.RomImage.data(), data.RomImage.size());
}
