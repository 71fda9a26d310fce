#include "FileIO.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

std::string FullPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath().toStdString();
}

// "Stream write error", with the reason the system gave for the failed
// write or commit of `file` when it gave one.
std::string WriteErrorText(const QSaveFile& file)
{
    const QString reason = file.errorString();
    if (file.error() == QFileDevice::NoError || reason.isEmpty() || reason == QLatin1String("Unknown error"))
        return "Stream write error";
    return "Stream write error: " + reason.toStdString();
}

} // namespace

// The texts: "Cannot open file "<full path>". <reason>" when a file cannot be
// opened (or is a folder, or too large), "Cannot create file "<full path>".
// <reason>" when a target cannot be created, and "Stream read error" /
// "Stream write error" when a transfer fails part-way; a failed write adds
// the system's reason: "Stream write error: No space left on device".

std::int64_t OpenForReading(QFile& file, const QString& path, std::int64_t maxBytes)
{
    file.setFileName(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = QFileInfo(path).isDir() ? QStringLiteral("Is a directory") : file.errorString();
        throw EFileError("Cannot open file \"" + FullPath(path) + "\". " + reason.toStdString());
    }
    const qint64 size = file.size();  // fstat of the open file
    if (size > maxBytes)
        throw EFileError("Cannot open file \"" + FullPath(path) + "\". The file is " + std::to_string(size)
                         + " bytes long, more than the " + std::to_string(maxBytes) + " bytes this editor reads.");
    return size;
}

void ReadAt(QFile& file, std::int64_t offset, std::uint8_t* out, std::size_t size)
{
    if (size == 0)
        return;
    // No seek where the file already stands: a pipe or character device
    // cannot seek, and the whole-file read of one starts at 0.
    if (file.pos() != offset && !file.seek(offset))
        throw EFileError("Stream read error");
    std::size_t done = 0;
    while (done < size) {
        const qint64 n = file.read(reinterpret_cast<char*>(out) + done, qint64(size - done));
        if (n <= 0)
            throw EFileError("Stream read error");
        done += std::size_t(n);
    }
}

QString LowerSuffix(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

std::vector<std::uint8_t> ReadWholeFile(const QString& path, std::int64_t maxBytes)
{
    QFile file;
    const std::int64_t size = OpenForReading(file, path, maxBytes);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    ReadAt(file, 0, bytes.data(), bytes.size());
    return bytes;
}

std::vector<std::uint8_t> ReadFileToEnd(const QString& path, std::int64_t maxBytes)
{
    QFile file;
    const std::int64_t size = OpenForReading(file, path, maxBytes);
    if (!file.isSequential()) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        ReadAt(file, 0, bytes.data(), bytes.size());
        return bytes;
    }
    // A pipe's size is not known before its end: read in blocks, at most
    // one byte past the limit, which is then refused.
    constexpr qint64 Block = 64 * 1024;
    std::vector<std::uint8_t> bytes;
    for (;;) {
        const std::size_t done = bytes.size();
        const qint64 wanted = std::min<qint64>(Block, maxBytes + 1 - qint64(done));
        bytes.resize(done + std::size_t(wanted));
        const qint64 n = file.read(reinterpret_cast<char*>(bytes.data()) + done, wanted);
        if (n < 0)
            throw EFileError("Stream read error");
        bytes.resize(done + std::size_t(n));
        if (qint64(bytes.size()) > maxBytes)
            throw EFileError("Cannot open file \"" + FullPath(path) + "\". The file is more than the "
                             + std::to_string(maxBytes) + " bytes this editor reads.");
        if (n == 0)
            return bytes;   // the read waits for the writer: 0 is the end
    }
}

TRomBytes ReadWholeImageFile(const QString& path, std::int64_t maxBytes)
{
    QFile file;
    const std::int64_t size = OpenForReading(file, path, maxBytes);
    TRomBytes bytes(static_cast<std::size_t>(size));
    ReadAt(file, 0, bytes.data(), bytes.size());  // every byte, or a throw
    return bytes;
}

void WriteWholeFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    if (QFileInfo(path).isDir())
        throw EFileError("Cannot create file \"" + FullPath(path) + "\". Is a directory");
    QSaveFile file(path);
    // Unbuffered, so that every write reaches the temporary file here and a
    // failure (a full disk) is seen by the loop below and by commit(). A
    // buffered tail was only written by commit()'s own flush, whose failure
    // it ignored: it renamed the truncated file over the target.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFileError("Cannot create file \"" + FullPath(path) + "\". " + file.errorString().toStdString());
    std::size_t done = 0;
    while (done < size) {
        const qint64 n = file.write(reinterpret_cast<const char*>(data) + done, qint64(size - done));
        if (n <= 0) {
            // The reason first: cancelling puts its own text in its place.
            const std::string text = WriteErrorText(file);
            file.cancelWriting();
            throw EFileError(text);
        }
        done += std::size_t(n);
    }
    if (!file.commit())
        throw EFileError(WriteErrorText(file));
}
