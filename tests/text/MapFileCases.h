// Map files as other tools and damaged copies give them, each with what
// reading it gives: the line and the text after "FILE:LINE: " of the
// refusal (LINE 0: the refusal names no line, "FILE: text"), or accepted.
// Shared by the quillfont test that reads each as a user would and by the
// fuzz seeds (fuzz/make_fuzz_seeds.cpp), so the fuzzer starts from them.
//
// Each map is of the Main set, built on a good map whose 'A' is font columns
// 7-8 (width 2, advance 3), with one thing changed.
#pragma once

#include <string>
#include <vector>

namespace mapcases {

struct TMapFileCase {
    const char* Name;
    std::string Bytes;
    bool Accepted;
    int Line;              // of the refusal; 0 when it names none
    std::string Message;   // of the refusal, after "FILE:LINE: " or "FILE: "
};

inline const std::string Info = "info face=\"Main\" size=7 bold=0 italic=0 charset=\"\" unicode=1\n";
inline const std::string Common = "common lineHeight=8 base=7 scaleW=392 scaleH=7 pages=1 packed=0\n";
inline const std::string Page = "page id=0 file=\"main.png\"\n";

// The char line of 'A' with `key=value` pairs put in place of the default
// ones (or added at the end).
inline std::string CharA(const std::vector<std::pair<std::string, std::string>>& changed = {})
{
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"id", "65"},      {"x", "7"},       {"y", "0"},        {"width", "2"}, {"height", "7"},
        {"xoffset", "0"}, {"yoffset", "0"}, {"xadvance", "3"}, {"page", "0"},  {"chnl", "15"}};
    for (const auto& [key, value] : changed) {
        bool found = false;
        for (auto& pair : pairs)
            if (pair.first == key) {
                pair.second = value;
                found = true;
            }
        if (!found)
            pairs.emplace_back(key, value);
    }
    std::string line = "char";
    for (const auto& [key, value] : pairs)
        line += " " + key + "=" + value;
    return line + "\n";
}

// The good map: info (line 1), common (2), page (3), chars (4), char A (5).
inline std::string GoodMap(const std::string& common = Common, const std::string& charA = CharA())
{
    return Info + common + Page + "chars count=1\n" + charA;
}

inline std::vector<TMapFileCase> MapFileCases()
{
    using namespace std::string_literals;
    const std::string out = " is out of range ";
    return {
        {"the good map", GoodMap(), true, 0, ""},
        {"a byte order mark", "\xEF\xBB\xBF" + GoodMap(), true, 0, ""},
        {"CR LF line ends", "info face=\"Main\"\r\n" + CharA().substr(0, CharA().size() - 1) + "\r\n", true, 0, ""},
        {"a quote in a quoted value", GoodMap(Common, CharA({{"letter", "\"\"\""}})), true, 0, ""},
        {"a quoted value with blanks", GoodMap(Common, CharA({{"letter", "\"a b\""}})), true, 0, ""},
        {"the bounds themselves",
         GoodMap("common lineHeight=1024\n", CharA({{"xadvance", "1024"}}))
             + "char id=66 x=10 width=3 xadvance=0 xoffset=-1024\nchar id=67 x=10 width=3 xadvance=0 xoffset=1024\n"
               "kerning first=65 second=65 amount=-1024\nkerning first=65 second=66 amount=1024\n",
         true, 0, ""},
        // Numbers past the bounds.
        {"xadvance 65535", GoodMap(Common, CharA({{"xadvance", "65535"}})), false, 5,
         "xadvance=65535" + out + "(0 to 1024)"},
        {"xadvance 2^31 - 1", GoodMap(Common, CharA({{"xadvance", "2147483647"}})), false, 5,
         "xadvance=2147483647" + out + "(0 to 1024)"},
        {"xoffset past the right", GoodMap(Common, CharA({{"xoffset", "1025"}})), false, 5,
         "xoffset=1025" + out + "(-1024 to 1024)"},
        {"xoffset past the left", GoodMap(Common, CharA({{"xoffset", "-2147483648"}})), false, 5,
         "xoffset=-2147483648" + out + "(-1024 to 1024)"},
        {"a kerning amount", GoodMap() + "kerning first=65 second=66 amount=1025\n", false, 6,
         "amount=1025" + out + "(-1024 to 1024)"},
        {"a large lineHeight", GoodMap("common lineHeight=2147483647\n"), false, 2,
         "lineHeight=2147483647" + out + "(7 to 1024)"},
        {"a small lineHeight", GoodMap("common lineHeight=4\n"), false, 2, "lineHeight=4" + out + "(7 to 1024)"},
        {"a 20-digit number", GoodMap(Common, CharA({{"xadvance", "18446744073709551616"}})), false, 5,
         "xadvance=18446744073709551616" + out + "(0 to 1024)"},
        {"a 20-digit id", GoodMap(Common, CharA({{"id", "-99999999999999999999"}})), false, 5,
         "id=-99999999999999999999" + out + "(0 to 1114111)"},
        {"x past the set", GoodMap(Common, CharA({{"x", "393"}})), false, 5, "x=393" + out + "(0 to 392)"},
        // Made for another page layout.
        {"glyphs 4 rows high", GoodMap(Common, CharA({{"height", "4"}})), false, 5,
         "height=4, but the glyphs of this set are 7 rows high"},
        {"glyphs from row 3", GoodMap(Common, CharA({{"y", "3"}})), false, 5,
         "y=3, but the glyphs of this set start at row 0"},
        {"a glyph on page 1", GoodMap(Common, CharA({{"page", "1"}})), false, 5,
         "page=1, but the glyphs of this set are on page 0"},
        {"two pages", GoodMap("common lineHeight=8 pages=2\n"), false, 2,
         "pages=2, but the glyphs of this set are on one page"},
        {"four pages", GoodMap("common lineHeight=8 pages=4\n"), false, 2,
         "pages=4, but the glyphs of this set are on one page"},
        {"packed channels", GoodMap("common lineHeight=8 packed=1\n"), false, 2,
         "packed=1, but the glyphs of this set are not packed into colour channels"},
        {"a 512 x 512 page", GoodMap("common lineHeight=8 base=7 scaleW=512 scaleH=512 pages=1 packed=0\n"), false, 2,
         "scaleW=512, but the Main set's page is 392 x 7 pixels"},
        {"a page 8 rows high", GoodMap("common scaleW=392 scaleH=8\n"), false, 2,
         "scaleH=8, but the Main set's page is 392 x 7 pixels"},
        // The other forms of BMFont.
        {"the XML form",
         "<?xml version=\"1.0\"?>\n<font>\n  <info face=\"Main\" size=\"7\"/>\n  <common lineHeight=\"8\"/>\n</font>\n",
         false, 0, "this is the XML form of BMFont; save the map in the text form"},
        {"the XML form after a byte order mark", "\xEF\xBB\xBF<font>\n</font>\n", false, 0,
         "this is the XML form of BMFont; save the map in the text form"},
        {"the JSON form", "{\"pages\": [\"main.png\"], \"chars\": [{\"id\": 65, \"x\": 7}]}\n", false, 0,
         "this is the JSON form of BMFont; save the map in the text form"},
        {"the binary form", "BMF\x03\x01\x0E\x00\x00\x00"s + std::string(14, '\0'), false, 0,
         "this is the binary form of BMFont; save the map in the text form"},
        // Damage.
        {"a NUL in the face", "info face=\"Ma\0in\"\n"s, false, 1, "face \"Ma\\x00in\" is not Main or Yellow"},
        {"a NUL in a number", GoodMap(Common, CharA({{"width", "2\0"s}})), false, 5,
         "width \"2\\x00\" is not an integer"},
        {"an escape byte", GoodMap(Common, CharA({{"xadvance", "\x1B[2J"}})), false, 5,
         "xadvance \"\\x1B[2J\" is not an integer"},
        {"an unclosed quote", GoodMap(Common, CharA({{"letter", "\"a"}})), false, 5,
         "the line is not a tag followed by key=value pairs"},
        {"no set named", Common + CharA(), false, 1, "no info face= names the Main or Yellow set"},
    };
}

} // namespace mapcases
