#include "PngPicture.h"

#include "fontdata/Errors.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>

std::vector<std::uint8_t> EncodePng(const TBitmap32& picture)
{
    // Format_ARGB32 keeps each pixel as the 0xAARRGGBB word TColor32 is, and
    // is not premultiplied, so no colour changes on the way.
    QImage image(picture.Width(), picture.Height(), QImage::Format_ARGB32);
    if (image.isNull() && !picture.Empty())
        throw EInputError("The picture is too large to encode as PNG.");
    for (int y = 0; y < picture.Height(); ++y)
        std::copy_n(picture.ScanLine(y), picture.Width(), reinterpret_cast<QRgb*>(image.scanLine(y)));

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw EInputError("Cannot encode the PNG picture: " + writer.errorString().toStdString());
    return std::vector<std::uint8_t>(data.begin(), data.end());
}
