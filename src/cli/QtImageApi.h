// The boundary between quillfont and quillfont-qtimage.so, the module that
// holds Qt's image readers and PNG writer. quillfont links Qt Core only and
// loads the module when a command needs Qt Gui (a PNG export, a picture our
// own readers do not take); `info` and BMP export and import never do.
//
// Only C types cross: no C++ exception, no Qt or standard library object,
// so a module built by another compiler run cannot break quillfont's
// objects. Errors come back as a status and a text; memory the module
// returns (pixels, PNG bytes, error texts) is freed through its Free.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Bumped at every change of TQtImageApi; quillfont refuses another version.
constexpr std::uint32_t QtImageApiVersion = 1;

// What a call of the table returns.
enum TQtImageStatus : std::int32_t {
    QtImageOk = 0,
    QtImageInputError = 1,  // the input was refused (EInputError); *error holds the text
    QtImageFileError = 2,   // a file-kind failure (EFileError); *error holds the text
    QtImageNoMemory = 3,    // an allocation failed; no text
};

struct TQtImageApi {
    std::uint32_t Version;     // QtImageApiVersion
    std::uint32_t TableSize;   // sizeof(TQtImageApi) of the module's build

    // 1 when Qt has a reader for `format` ("png", "tiff", "bmp", ...), else 0.
    std::int32_t (*ReadsFormat)(const char* format);

    // Decodes `size` bytes with Qt's reader for `format`. On QtImageOk
    // *pixels holds *width x *height 0xAARRGGBB words, row-major, top row
    // first (null for an empty picture).
    std::int32_t (*Decode)(const std::uint8_t* bytes, std::size_t size, const char* format, std::int32_t* width,
                           std::int32_t* height, std::uint32_t** pixels, char** error);

    // Encodes `width` x `height` 0xAARRGGBB words (row-major, top row first)
    // as a PNG with 8-bit red, green, blue and alpha; on QtImageOk *png holds
    // *pngSize bytes.
    std::int32_t (*EncodePng)(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                              std::uint8_t** png, std::size_t* pngSize, char** error);

    // Frees what the calls above returned; null is allowed.
    void (*Free)(void* memory);
};

// The module's one exported symbol: returns its table, which lives as long
// as the module is loaded.
using TQtImageEntry = const TQtImageApi* (*)();
}

// The entry point's symbol name.
constexpr const char* QtImageEntryName = "quillfont_qtimage_api";
