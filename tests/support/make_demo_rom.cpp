// Writes a generated demo ROM: make-demo-rom OUT [mk|g]
#include "DemoRom.h"
#include "RomFactory.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-demo-rom OUT [mk|g]\n");
        return 1;
    }
    const bool g = argc > 2 && std::strcmp(argv[2], "g") == 0;
    WriteBytes(argv[1], MakeDemoRom(g ? ReleaseG() : ReleaseMK()));
    return 0;
}
