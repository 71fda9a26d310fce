#include "GifReader.h"

#include "PictureChecks.h"
#include "fontdata/Errors.h"

#include <string>
#include <string_view>
#include <utility>

// A GIF file: its first image, placed on the file's screen. Read here, not
// by Qt: Qt's gif reader returns pixels from leftover memory for some files
// (a first image with its own colour table that leaves part of the screen
// uncovered, colour numbers past the end of the table).
TBitmap32 ReadGif(const std::vector<std::uint8_t>& b)
{
    auto damaged = [](const char* why) -> void {
        throw EInputError(std::string("The picture file cannot be read: ") + why);
    };
    std::size_t at = 0;
    auto need = [&](std::size_t n) {
        if (b.size() - at < n)
            ThrowStreamReadError();
    };
    auto byte = [&]() -> std::uint8_t {
        need(1);
        return b[at++];
    };
    auto word = [&]() -> int {
        const int low = byte();
        return low | (byte() << 8);
    };
    auto colourTable = [&](std::uint8_t flags) {
        std::vector<TColor32> table;
        if (flags & 0x80) {
            const std::size_t n = std::size_t(2) << (flags & 7);
            need(3 * n);
            for (std::size_t i = 0; i < n; ++i, at += 3)
                table.push_back(Color32(b[at], b[at + 1], b[at + 2]));
        }
        return table;
    };
    // A colour number past the end of its table is black.
    auto colour = [](const std::vector<TColor32>& table, int i) {
        return std::size_t(i) < table.size() ? table[std::size_t(i)] : Color32(0, 0, 0);
    };

    need(6);
    if (std::string_view(reinterpret_cast<const char*>(b.data()), 6) != "GIF87a"
        && std::string_view(reinterpret_cast<const char*>(b.data()), 6) != "GIF89a")
        damaged("not a GIF file");
    at = 6;
    const int width = word();
    const int height = word();
    const std::uint8_t screenFlags = byte();
    const std::uint8_t background = byte();
    byte();  // aspect ratio
    if (width == 0 || height == 0)
        damaged("the GIF screen is empty");
    CheckPictureSize(width, height);
    const std::vector<TColor32> globalTable = colourTable(screenFlags);

    // Extensions up to the first image; a graphic control extension may name
    // a transparent colour number.
    int transparent = -1;
    for (std::uint8_t kind = byte(); kind != 0x2C; kind = byte()) {
        if (kind != 0x21)
            damaged("the GIF file holds no image");
        const std::uint8_t label = byte();
        for (std::uint8_t n = byte(); n != 0; n = byte()) {
            need(n);
            if (label == 0xF9 && n >= 4)
                transparent = (b[at] & 1) ? b[at + 3] : -1;
            at += n;
        }
    }
    const int left = word();
    const int top = word();
    const int imageWidth = word();
    const int imageHeight = word();
    const std::uint8_t imageFlags = byte();
    const std::vector<TColor32> localTable = colourTable(imageFlags);
    const std::vector<TColor32>& table = (imageFlags & 0x80) ? localTable : globalTable;
    CheckPictureSize(imageWidth, imageHeight);

    TBitmap32 picture(width, height);
    // Outside the image: the screen's background colour, or the transparent
    // colour with alpha 0.
    picture.Clear(transparent >= 0 ? colour(table, transparent) & 0x00FFFFFF : colour(globalTable, background));

    // Rows in file order; an interlaced image stores every 8th row from 0,
    // every 8th from 4, every 4th from 2, then every 2nd from 1.
    std::vector<int> rows;
    if (imageFlags & 0x40) {
        for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = first; y < imageHeight; y += step)
                rows.push_back(y);
    } else {
        for (int y = 0; y < imageHeight; ++y)
            rows.push_back(y);
    }

    const int minCodeSize = byte();
    if (minCodeSize < 1 || minCodeSize > 8)
        damaged("the GIF image data is damaged");
    std::vector<std::uint8_t> data;
    for (std::uint8_t n = byte(); n != 0; n = byte()) {
        need(n);
        data.insert(data.end(), b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
        at += n;
    }

    // LZW: codes below `clear` are colour numbers, `clear` restarts the code
    // table, `clear` + 1 ends the data; each other code adds one entry.
    constexpr int MaxCodes = 4096;
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::vector<std::uint16_t> prefix(MaxCodes);
    std::vector<std::uint8_t> suffix(MaxCodes);
    std::vector<std::uint8_t> run;
    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    std::uint8_t firstOfPrevious = 0;
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t pos = 0;
    const std::size_t pixels = std::size_t(imageWidth) * std::size_t(imageHeight);
    std::size_t pixel = 0;
    while (pixel < pixels) {
        while (bitCount < codeSize) {
            if (pos == data.size())
                damaged("the GIF image data ends before its last pixel");
            bits |= std::uint32_t(data[pos++]) << bitCount;
            bitCount += 8;
        }
        int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            damaged("the GIF image data ends before its last pixel");
        if (code > next || (previous < 0 && code > clear))
            damaged("the GIF image data is damaged");

        const int thisCode = code;
        run.clear();
        if (code == next) {  // the entry this very code adds
            run.push_back(firstOfPrevious);
            code = previous;
        }
        while (code > clear) {
            run.push_back(suffix[std::size_t(code)]);
            code = prefix[std::size_t(code)];
        }
        run.push_back(std::uint8_t(code));
        firstOfPrevious = std::uint8_t(code);

        for (auto it = run.rbegin(); it != run.rend() && pixel < pixels; ++it, ++pixel) {
            const int x = left + int(pixel % std::size_t(imageWidth));
            const int y = top + rows[pixel / std::size_t(imageWidth)];
            if (*it != transparent && x < width && y < height)
                picture.SetPixel(x, y, colour(table, *it));
        }
        if (previous >= 0 && next < MaxCodes) {
            prefix[std::size_t(next)] = std::uint16_t(previous);
            suffix[std::size_t(next)] = firstOfPrevious;
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = thisCode;
    }
    return picture;
}
