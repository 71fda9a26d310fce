// Fuzzes reading recovery copies and applying their patches (see
// RecoveryInput.h for how an input becomes a copy and a ROM).
//
// Whatever the bytes, decoding throws nothing but EInputError. A copy that
// decodes:
//   * encodes to exactly the bytes it was decoded from (one encoding a copy);
//   * has its patch applied to the ROM with nothing thrown but EInputError;
//     a patch that applies gives a target whose CRC-32 is the one its footer
//     holds, and the writer's patch from the ROM to that target gives it
//     back;
//   * on the release ROM, when the target is a ROM of its release, brings
//     back sets that hold every kept pixel at its place, and stored again
//     into a copy and brought back once more, the same sets.
#include "FuzzCommon.h"
#include "RecoveryInput.h"

#include "exchange/Patch.h"
#include "exchange/RecoveryCopy.h"
#include "fontdata/Errors.h"
#include "fontdata/RomImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const TFontData& ReleaseData()
{
    static const TFontData data = [] {
        TFontData d;
        LoadFontFromImage(d, fuzzrecovery::ReleaseRom());
        return d;
    }();
    return data;
}

void CheckRecovered(const TRecoveryCopy& copy, const std::vector<std::uint8_t>& target)
{
    const TFontData& data = ReleaseData();
    FUZZ_CHECK(data.Loaded());
    TRecoveredImage recovered;
    try {
        recovered = RecoverImage(copy, data);
    } catch (const EInputError&) {
        return;  // not a ROM of the release
    }
    FUZZ_CHECK(recovered.Image == target);
    for (const TKeptPixel& p : copy.KeptPixels)
        FUZZ_CHECK(recovered.Sets[std::size_t(p.Set)].Pixel(p.Column, p.Row) == p.Color);

    TRecoveryCopy again;
    StoreRecoveryImage(again, data, recovered.Sets[0], recovered.Sets[1]);
    const TRecoveredImage twice = RecoverImage(again, data);
    FUZZ_CHECK(twice.Sets[0] == recovered.Sets[0]);
    FUZZ_CHECK(twice.Sets[1] == recovered.Sets[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = input[0];
    std::vector<std::uint8_t> bytes(input + 1, input + size);
    if (mode & fuzzrecovery::SealCopyBit)
        fuzzrecovery::SealCopy(bytes);

    TRecoveryCopy copy;
    try {
        copy = DecodeRecoveryCopy(bytes, QStringLiteral("fuzz.recovery"));
    } catch (const EInputError&) {
        return 0;
    }
    FUZZ_CHECK(EncodeRecoveryCopy(copy) == bytes);

    const bool release = (mode & fuzzrecovery::ReleaseRomBit) != 0;
    const std::vector<std::uint8_t>& rom = release ? fuzzrecovery::ReleaseRom() : fuzzrecovery::SmallRom();
    if (mode & fuzzrecovery::SealPatchBit)
        fuzzrecovery::SealPatch(copy.Patch, rom);

    std::vector<std::uint8_t> target;
    try {
        target = ApplyBps(rom, copy.Patch);
    } catch (const EInputError&) {
        return 0;
    }
    FUZZ_CHECK(copy.Patch.size() >= 12);
    FUZZ_CHECK(fuzzrecovery::Crc32(target.data(), target.size()) == fuzzrecovery::LE32(copy.Patch, copy.Patch.size() - 8));
    FUZZ_CHECK(ApplyBps(rom, MakeBps(rom, target)) == target);
    if (release)
        CheckRecovered(copy, target);
    return 0;
}
