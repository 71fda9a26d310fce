// quillfont-qtimage.so: Qt's image readers and PNG writer behind the plain C
// table of QtImageApi.h. Every C++ exception stops at this file's edge.
#include "QtImageApi.h"

#include "exchange/Exchange.h"
#include "fontdata/Errors.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace {

// A malloc'ed copy of `text`, freed by the caller through Free.
char* CopyText(const char* text)
{
    const std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// Runs `body` and turns what it throws into a status and a text.
template <typename Body>
std::int32_t Guarded(char** error, Body body)
{
    *error = nullptr;
    try {
        body();
        return QtImageOk;
    } catch (const std::bad_alloc&) {
        return QtImageNoMemory;
    } catch (const EFileError& e) {
        *error = CopyText(e.what());
        return QtImageFileError;
    } catch (const std::exception& e) {
        *error = CopyText(e.what());
        return QtImageInputError;
    } catch (...) {
        *error = CopyText("The picture could not be processed.");
        return QtImageInputError;
    }
}

// Memory for `count` items of T, or bad_alloc.
template <typename T>
T* Allocate(std::size_t count)
{
    if (count == 0)
        return nullptr;
    T* memory = static_cast<T*>(std::malloc(count * sizeof(T)));
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

std::int32_t ReadsFormat(const char* format)
{
    try {
        return QtReadsFormat(QByteArray(format)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

std::int32_t Decode(const std::uint8_t* bytes, std::size_t size, const char* format, std::int32_t* width,
                    std::int32_t* height, std::uint32_t** pixels, char** error)
{
    *pixels = nullptr;
    return Guarded(error, [&] {
        const TBitmap32 picture = ReadWithQtReader(std::vector<std::uint8_t>(bytes, bytes + size), QByteArray(format));
        const std::size_t count = std::size_t(picture.Width()) * std::size_t(picture.Height());
        std::uint32_t* out = Allocate<std::uint32_t>(count);
        std::copy_n(picture.Bits(), count, out);
        *width = picture.Width();
        *height = picture.Height();
        *pixels = out;
    });
}

std::int32_t EncodePng(const std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::uint8_t** png,
                       std::size_t* pngSize, char** error)
{
    *png = nullptr;
    *pngSize = 0;
    return Guarded(error, [&] {
        // Format_ARGB32 keeps each pixel as the 0xAARRGGBB word it is, and is
        // not premultiplied, so no colour changes on the way.
        QImage image(width, height, QImage::Format_ARGB32);
        if (image.isNull() && width > 0 && height > 0)
            throw EInputError("The picture is too large to encode as PNG.");
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels + std::size_t(y) * std::size_t(width), width,
                        reinterpret_cast<QRgb*>(image.scanLine(y)));

        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image))
            throw EInputError("Cannot encode the PNG picture: " + writer.errorString().toStdString());
        std::uint8_t* out = Allocate<std::uint8_t>(std::size_t(data.size()));
        std::copy(data.begin(), data.end(), out);
        *png = out;
        *pngSize = std::size_t(data.size());
    });
}

void Free(void* memory)
{
    std::free(memory);
}

const TQtImageApi Api{QtImageApiVersion, sizeof(TQtImageApi), ReadsFormat, Decode, EncodePng, Free};

} // namespace

extern "C" __attribute__((visibility("default"))) const TQtImageApi* quillfont_qtimage_api()
{
    return &Api;
}
