// Whole-file reading and safe whole-file writing, shared by the ROM, picture
// and patch code. Every failure throws EFileError.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the whole file. A folder, a file that cannot be opened and a file
// larger than `maxBytes` are refused before anything is read.
std::vector<std::uint8_t> ReadWholeFile(const QString& path, std::int64_t maxBytes);

// Writes `size` bytes to `path` through a temporary file in the same folder
// that replaces the target only once everything was written and flushed. On
// any failure the target keeps its old content and no temporary is left.
void WriteWholeFile(const QString& path, const std::uint8_t* data, std::size_t size);
