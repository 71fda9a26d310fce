// Writes a generated ROM image for the whole-process benchmarks:
//   qfe_bench_make_rom OUT [SIZE_BYTES] [SEED]
#include "support/RomFactory.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qfe_bench_make_rom OUT [SIZE_BYTES] [SEED]\n");
        return 1;
    }
    const std::size_t size = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::size_t(4) << 20;
    const auto seed = argc > 3 ? std::uint32_t(std::strtoul(argv[3], nullptr, 10)) : std::uint32_t(20240611);
    WriteBytes(argv[1], MakeRom(ReleaseMK(), size, seed));
    return 0;
}
