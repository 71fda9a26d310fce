// Whole-file reading and safe whole-file writing, shared by the ROM and
// picture code. Failures throw EFileError with the texts the user sees:
//   Cannot open file "<path>". <reason>
//   Cannot create file "<path>". <reason>
//   Stream read error / Stream write error
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Reads the whole file. Files larger than `maxBytes` are refused before
// anything is read.
std::vector<std::uint8_t> ReadWholeFile(const QString& path, std::int64_t maxBytes);

// Writes `size` bytes to `path` through a temporary file in the same folder
// that replaces the target only once everything was written and flushed. On
// any failure the target keeps its old content and no temporary is left.
void WriteWholeFile(const QString& path, const std::uint8_t* data, std::size_t size);
