#include "GifReader.h"

#include "ExchangeCore.h"
#include "fontdata/Errors.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

// giflib decodes; this file places the first image on the screen. Not Qt's
// gif reader: it returns pixels from leftover memory for some files (a first
// image with its own colour table that leaves part of the screen uncovered,
// colour numbers past the end of the table).

namespace {

// The file as giflib reads it: bytes from memory, and whether a read asked
// for more than was left (the file ends early).
struct TMemoryInput {
    const std::vector<std::uint8_t>& Bytes;
    std::size_t At = 0;
    bool RanOut = false;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count)
{
    auto& in = *static_cast<TMemoryInput*>(gif->UserData);
    const std::size_t wanted = count > 0 ? std::size_t(count) : 0;
    const std::size_t n = std::min(wanted, in.Bytes.size() - in.At);
    if (n < wanted)
        in.RanOut = true;
    if (n > 0)
        std::memcpy(out, in.Bytes.data() + in.At, n);
    in.At += n;
    return int(n);  // short: giflib fails with D_GIF_ERR_READ_FAILED
}

struct TGifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using TGifFile = std::unique_ptr<GifFileType, TGifCloser>;

[[noreturn]] void ThrowDamaged(const std::string& why)
{
    throw EInputError("The picture file cannot be read: " + why);
}

// A giflib error as the user's message. Any error after a read that ran past
// the end of the file is a stream read error: giflib names such a failure
// by the record it was reading (a screen descriptor cut short shows as "no
// screen descriptor") and also says "read failed" for some damaged headers
// (an LZW code size over 8).
[[noreturn]] void ThrowGifError(int error, const TMemoryInput& input)
{
    if (input.RanOut)
        ThrowStreamReadError();
    switch (error) {
    case D_GIF_ERR_NOT_GIF_FILE:
        ThrowDamaged("not a GIF file");
    case D_GIF_ERR_EOF_TOO_SOON:
        ThrowDamaged("the GIF image data ends before its last pixel");
    case D_GIF_ERR_WRONG_RECORD:
        ThrowDamaged("the GIF file holds no image");
    case D_GIF_ERR_NOT_ENOUGH_MEM:
        ThrowDamaged("there is not enough memory for the picture");
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_IMAGE_DEFECT:
    case D_GIF_ERR_DATA_TOO_BIG:
        ThrowDamaged("the GIF image data is damaged");
    default: {
        const char* text = GifErrorString(error);
        ThrowDamaged(text ? text : "giflib error " + std::to_string(error));
    }
    }
}

// A colour table with all 256 colour numbers: those past the end of the
// file's table (or all, when there is none) are opaque black.
using TColorTable = std::array<TColor32, 256>;

TColorTable ColorsOf(const ColorMapObject* map)
{
    TColorTable table;
    table.fill(Color32(0, 0, 0));
    if (map) {
        const int n = std::clamp(map->ColorCount, 0, int(table.size()));
        for (int i = 0; i < n; ++i)
            table[std::size_t(i)] = Color32(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    }
    return table;
}

} // namespace

TBitmap32 ReadGif(const std::vector<std::uint8_t>& bytes)
{
    TMemoryInput input{bytes};
    int error = D_GIF_SUCCEEDED;
    // Reads the signature, the screen and the global colour table.
    const TGifFile gif(DGifOpen(&input, ReadFromMemory, &error));
    if (!gif)
        ThrowGifError(error, input);
    auto check = [&](int result) {
        if (result == GIF_ERROR)
            ThrowGifError(gif->Error, input);
    };

    const int width = gif->SWidth;
    const int height = gif->SHeight;
    if (width <= 0 || height <= 0)
        ThrowDamaged("the GIF screen is empty");
    CheckPictureSize(width, height);
    const TColorTable globalTable = ColorsOf(gif->SColorMap);

    // Extensions up to the first image; a graphics control extension may
    // name a transparent colour number (the last one named counts).
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        check(DGifGetRecordType(gif.get(), &record));
        if (record == IMAGE_DESC_RECORD_TYPE)
            break;
        if (record != EXTENSION_RECORD_TYPE)
            ThrowDamaged("the GIF file holds no image");
        int code = 0;
        GifByteType* block = nullptr;  // [0] the length, then the data
        check(DGifGetExtension(gif.get(), &code, &block));
        for (; block; check(DGifGetExtensionNext(gif.get(), &block))) {
            GraphicsControlBlock control;
            if (code == GRAPHICS_EXT_FUNC_CODE && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }
    }

    // The image's place and size, its colour table; giflib reads the LZW
    // code size here and allocates nothing of the image's size.
    check(DGifGetImageDesc(gif.get()));
    const GifImageDesc& image = gif->Image;
    CheckPictureSize(image.Width, image.Height);
    const TColorTable table = image.ColorMap ? ColorsOf(image.ColorMap) : globalTable;

    TBitmap32 picture(width, height);
    // Outside the image: the screen's background colour, or the transparent
    // colour with alpha 0.
    picture.Clear(transparent != NO_TRANSPARENT_COLOR ? table[std::size_t(transparent)] & 0x00FFFFFFu
                                                      : globalTable[gif->SBackGroundColor & 0xFF]);
    if (image.Width <= 0 || image.Height <= 0)
        return picture;

    // Rows in file order; an interlaced image stores every 8th row from 0,
    // every 8th from 4, every 4th from 2, then every 2nd from 1.
    std::vector<int> rows;
    rows.reserve(std::size_t(image.Height));
    if (image.Interlace) {
        for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = first; y < image.Height; y += step)
                rows.push_back(y);
    } else {
        for (int y = 0; y < image.Height; ++y)
            rows.push_back(y);
    }

    // Each line is filled whole by giflib or the read fails; the parts of
    // the image past the screen's right or bottom edge are dropped.
    std::vector<GifPixelType> line(std::size_t(image.Width), 0);
    for (const int row : rows) {
        check(DGifGetLine(gif.get(), line.data(), image.Width));
        const int y = image.Top + row;
        if (y >= height)
            continue;
        TColor32* out = picture.ScanLine(y);
        for (int x = 0; x < image.Width && image.Left + x < width; ++x)
            if (line[std::size_t(x)] != transparent)
                out[image.Left + x] = table[line[std::size_t(x)]];
    }
    return picture;
}
