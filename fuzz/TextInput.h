// How a fuzz input becomes a glyph map and a text for fuzz_text: byte 0
// holds the options (bit 0: italic), bytes 1-2 the map's length (little
// endian, cut to what follows), then the map's bytes, then the text's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzztext {

struct TInput {
    bool Italic = false;
    std::string_view Map, Text;
};

inline TInput Split(const std::uint8_t* data, std::size_t size)
{
    TInput input;
    if (size < 3)
        return input;
    input.Italic = (data[0] & 1) != 0;
    std::size_t mapLength = std::size_t(data[1]) | std::size_t(data[2]) << 8;
    const char* rest = reinterpret_cast<const char*>(data + 3);
    const std::size_t restSize = size - 3;
    if (mapLength > restSize)
        mapLength = restSize;
    input.Map = std::string_view(rest, mapLength);
    input.Text = std::string_view(rest + mapLength, restSize - mapLength);
    return input;
}

// The input of a map and a text, for the seeds.
inline std::string Join(bool italic, const std::string& map, const std::string& text)
{
    const std::size_t length = map.size() < 0xFFFF ? map.size() : 0xFFFF;
    std::string input;
    input += char(italic ? 1 : 0);
    input += char(length & 0xFF);
    input += char(length >> 8);
    return input + map.substr(0, length) + text;
}

} // namespace fuzztext
