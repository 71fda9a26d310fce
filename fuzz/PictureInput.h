// How a fuzz input becomes a picture file: byte 0 picks the file's extension,
// which chooses the reader for data that does not begin with "BM"; the rest
// is the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace fuzzpicture {

inline constexpr const char* Extensions[] = {"bmp", "png", "gif", "ico", "tiff", "jpg"};
inline constexpr std::size_t ExtensionCount = std::size(Extensions);

inline const char* ExtensionOf(std::uint8_t first) { return Extensions[first % ExtensionCount]; }

// The first byte that picks `extension`, for the seeds.
inline std::uint8_t ByteOf(const char* extension)
{
    for (std::size_t i = 0; i < ExtensionCount; ++i)
        if (std::strcmp(extension, Extensions[i]) == 0)
            return std::uint8_t(i);
    return 0;
}

} // namespace fuzzpicture
