#include "FileIO.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

std::string FullPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath().toStdString();
}

} // namespace

std::vector<std::uint8_t> ReadWholeFile(const QString& path, std::int64_t maxBytes)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = QFileInfo(path).isDir() ? QStringLiteral("Is a directory") : file.errorString();
        throw EFileError("Cannot open file \"" + FullPath(path) + "\". " + reason.toStdString());
    }
    const qint64 size = file.size();
    if (size > maxBytes)
        throw EFileError("Cannot open file \"" + FullPath(path) + "\". The file is " + std::to_string(size)
                         + " bytes long, more than the " + std::to_string(maxBytes) + " bytes this editor reads.");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(reinterpret_cast<char*>(bytes.data()) + done, size - done);
        if (n <= 0)
            throw EFileError("Stream read error");
        done += n;
    }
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
            file.cancelWriting();
            throw EFileError("Stream write error");
        }
        done += std::size_t(n);
    }
    if (!file.commit())
        throw EFileError("Stream write error");
}
