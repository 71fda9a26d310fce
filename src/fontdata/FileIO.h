// Whole-file reading and safe whole-file writing, shared by the ROM, picture
// and patch code. Every failure throws EFileError.
#pragma once

#include "RomBytes.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// The part of a file name after its last dot, lower-cased, without the dot
// ("Fonts.PNG" gives "png"); empty when the name has no dot. What chooses a
// file's format wherever a name does: pictures read and written, patches.
QString LowerSuffix(const QString& fileName);

// Reads the whole file. A folder, a file that cannot be opened and a file
// larger than `maxBytes` are refused before anything is read.
std::vector<std::uint8_t> ReadWholeFile(const QString& path, std::int64_t maxBytes);

// Reads the file to its end, whatever kind of file it is: a regular file, a
// pipe or FIFO, a character device, a "<(...)" of the shell. A regular file
// larger than `maxBytes` is refused before anything is read, as
// ReadWholeFile refuses it; any other once more than `maxBytes` came.
std::vector<std::uint8_t> ReadFileToEnd(const QString& path, std::int64_t maxBytes);

// Reads the whole file as ReadWholeFile does, straight into a buffer of the
// file's size that is not zeroed first (a ROM's open); the read filled every
// byte of it, or EFileError "Stream read error" was thrown.
TRomBytes ReadWholeImageFile(const QString& path, std::int64_t maxBytes);

// Opens `file` (not yet open) on `path` for reading, refused as
// ReadWholeFile refuses it, and returns its size in bytes.
std::int64_t OpenForReading(QFile& file, const QString& path, std::int64_t maxBytes);

// Reads exactly `size` bytes at byte `offset` of the open `file` into `out`.
void ReadAt(QFile& file, std::int64_t offset, std::uint8_t* out, std::size_t size);

// Writes `size` bytes to `path` through a temporary file in the same folder
// that replaces the target only once everything was written and flushed. On
// any failure the target keeps its old content and no temporary is left.
void WriteWholeFile(const QString& path, const std::uint8_t* data, std::size_t size);
