#include "Exchange.h"

#include "fontdata/Errors.h"
#include "fontdata/FileIO.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSize>

#include <algorithm>
#include <string>

namespace {

// QImageReader's allocation limit in MiB: MaxPicturePixels at 4 bytes a pixel.
constexpr int AllocationLimitMiB = int(MaxPicturePixels * 4 / (1024 * 1024));  // 256

// Sets QImageReader's global allocation limit for one read and puts the old
// one back afterwards.
class TAllocationLimit {
public:
    explicit TAllocationLimit(int mib) : old_(QImageReader::allocationLimit()) { QImageReader::setAllocationLimit(mib); }
    ~TAllocationLimit() { QImageReader::setAllocationLimit(old_); }
    TAllocationLimit(const TAllocationLimit&) = delete;
    TAllocationLimit& operator=(const TAllocationLimit&) = delete;

private:
    int old_;
};

} // namespace

bool QtReadsFormat(const QByteArray& format)
{
    return QImageReader::supportedImageFormats().contains(format);
}

TBitmap32 ReadWithQtReader(const std::vector<std::uint8_t>& bytes, const QByteArray& format)
{
    const bool isBmp = format == "bmp";
    auto fail = [&](const QString& reason) -> void {
        if (isBmp)
            ThrowBitmapNotValid();
        throw EInputError("The picture file cannot be read: " + reason.toStdString());
    };

    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    const TAllocationLimit limit(AllocationLimitMiB);
    // Reads the picture into `image`, which the reader may fill in place.
    auto read = [&](QImage& image) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setAutoDetectImageFormat(false);  // the extension chooses, not the content
        reader.setDecideFormatFromContent(false);
        if (!reader.canRead())
            fail(reader.errorString());
        const QSize announced = reader.size();
        if (announced.isValid())
            CheckPictureSize(announced.width(), announced.height());
        if (!reader.read(&image))
            fail(reader.errorString());
        CheckPictureSize(image.width(), image.height());
    };

    // Qt's bmp reader leaves the pixels that a damaged file never sets as
    // they came from the allocator (a run-length coded file that ends early
    // or skips ahead, headers it reads in its own way). So every picture is
    // read twice: once to learn the size and format the reader makes, then
    // into a cleared picture of that size and format, which the bmp, png,
    // jpeg and tiff readers fill in place: a pixel never set stays 0. The ico
    // reader makes a picture of its own each time; fuzzing found no pixel of
    // its pictures left unset.
    QImage image;
    read(image);
    {
        QImage cleared(image.size(), image.format());
        image = QImage();
        if (cleared.isNull())
            fail(QStringLiteral("there is not enough memory for the picture"));
        cleared.fill(0);
        read(cleared);
        image = cleared;
    }

    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        fail(QStringLiteral("the picture could not be converted to 32-bit pixels"));
    return FromQImage(image);
}

QImage ToQImage(const TBitmap32& picture)
{
    QImage image(picture.Width(), picture.Height(), QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < picture.Height(); ++y)
        std::copy_n(picture.ScanLine(y), picture.Width(), reinterpret_cast<QRgb*>(image.scanLine(y)));
    return image;
}

TBitmap32 FromQImage(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return TBitmap32();
    TBitmap32 picture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(image.constScanLine(y)), image.width(), picture.ScanLine(y));
    return picture;
}

std::vector<std::uint8_t> EncodePng(const TBitmap32& picture)
{
    if (picture.Width() <= 0 || picture.Height() <= 0)
        throw EInputError("An empty picture cannot be written as PNG.");
    const QImage image = ToQImage(picture);
    if (image.isNull())
        throw EInputError("The picture is too large to encode as PNG.");

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw EInputError("Cannot encode the PNG picture: " + writer.errorString().toStdString());
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

void WritePngFile(const QString& fileName, const TBitmap32& picture)
{
    const std::vector<std::uint8_t> png = EncodePng(picture);
    WriteWholeFile(fileName, png.data(), png.size());
}

const TGeneralDecoder& QtPictureDecoder()
{
    static const TGeneralDecoder decoder{QtReadsFormat, ReadWithQtReader};
    return decoder;
}

TBitmap32 LoadPictureFile(const QString& fileName)
{
    return LoadPictureFile(fileName, QtPictureDecoder());
}
