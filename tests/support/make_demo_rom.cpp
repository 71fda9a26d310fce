// Writes a generated demo ROM (see usage below): glyph-like shapes of our own
// drawing in both sets, a valid header checksum, plain or as a copier's
// interleaved dump.
#include "DemoRom.h"
#include "RomFactory.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: make-demo-rom [--interleaved] OUT [mk|g]\n"
    "Writes a generated ROM image of release MK (default) or G to OUT, with\n"
    "drawn glyphs in both font sets and a valid header checksum.\n"
    "  --interleaved  write it as a copier's interleaved dump (512-byte header,\n"
    "                 16 KiB blocks, odd-address bytes first)\n"
    "  -h, --help     print this and exit\n";

// Returns the exit code, so main can print the message with the usage text and leave in one
// statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "make-demo-rom: %s\n%s", message.c_str(), kUsage);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    bool interleaved = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help wins as soon as it is reached, but an unknown option before it has already ended
        // the run with an error.
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--interleaved")
            interleaved = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return Fail("unknown option '" + arg + "'");
        else
            positional.push_back(arg);
    }
    if (positional.empty())
        return Fail("no OUT given");
    if (positional.size() > 2)
        return Fail("unexpected argument '" + positional[2] + "'");
    if (positional.size() == 2 && positional[1] != "mk" && positional[1] != "g")
        return Fail("unknown release '" + positional[1] + "' (mk or g)");

    // With no release argument this is false, which gives MK.
    const bool g = positional.size() == 2 && positional[1] == "g";
    std::vector<std::uint8_t> rom = MakeDemoRom(g ? ReleaseG() : ReleaseMK());
    // The checksum goes into the plain image before MakeCopierDump rearranges it, so both output
    // forms start from the same finished ROM.
    SetHeaderChecksum(rom);
    try {
        WriteBytes(positional[0], interleaved ? MakeCopierDump(rom, 1) : rom);
    } catch (const std::exception& e) {
        // The command line was fine at this point, so the usage text is left out.
        std::fprintf(stderr, "make-demo-rom: %s\n", e.what());
        return 1;
    }
    return 0;
}
