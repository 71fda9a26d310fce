// Fuzzes picture reading from bytes (see PictureInput.h for the input). The
// direct 32-bit BMP reader sees every input that begins with "BM"; the rest
// go through the reader of the chosen extension: giflib for "gif", Qt's
// reader for the others.
//
// Reading throws nothing but the editor's errors. A picture that is read:
//   * is read again, the same, while every fresh block of memory up to 64 KiB
//     comes filled with another byte: no pixel may come from memory that
//     nobody wrote (ASan alone does not see such reads);
//   * is at least 1 x 1 and at most MaxPicturePixels, and every one of its
//     pixels can be read (ASan stops on a buffer shorter than its size);
//   * written by our BMP writer and read again gives the same picture, every
//     byte of every pixel;
//   * copied into the font sets fills exactly the block it reaches.
#include "FuzzCommon.h"
#include "PictureInput.h"

#include "exchange/Exchange.h"
#include "fontdata/Errors.h"
#include "fontdata/FontSet.h"

#include <QGuiApplication>

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr TColor32 Untouched = 0x12345678;

// The byte that fresh memory is filled with while a picture is read; 0 while
// nothing is read. Larger blocks may come straight from the system, zeroed,
// and calloc relies on that, so they are left alone.
std::atomic<int> FreshMemoryByte{0};
constexpr std::size_t LargestFilledBlock = 64 * 1024;

void FillFreshMemory(const volatile void* block, std::size_t size)
{
    const int byte = FreshMemoryByte.load(std::memory_order_relaxed);
    if (byte != 0 && size <= LargestFilledBlock)
        std::memset(const_cast<void*>(block), byte, size);
}

void IgnoreFree(const volatile void*) {}

// Reads with fresh memory filled with `byte`; the editor's errors pass.
TBitmap32 ReadFilled(const std::vector<std::uint8_t>& bytes, const QString& extension, int byte)
{
    FreshMemoryByte = byte;
    struct TReset {
        ~TReset() { FreshMemoryByte = 0; }
    } reset;
    return ReadPicture(bytes, extension, QtPictureDecoder());
}

// Pixel (x, y) of `set` after CopyPictureIntoFontSets: the picture's pixel at
// (x, y + top) where the picture reaches, the old value elsewhere.
void CheckCopiedSet(const TBitmap32& picture, const TBitmap32& set, int top)
{
    for (int y = 0; y < set.Height(); ++y)
        for (int x = 0; x < set.Width(); ++x) {
            const bool reached = x < picture.Width() && y + top < picture.Height();
            FUZZ_CHECK(set.Pixel(x, y) == (reached ? picture.Pixel(x, y + top) : Untouched));
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Qt's image readers run in the editor under a GUI application; they get
    // one here too, on the offscreen platform, kept for the whole run.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    // Broken inputs are the point: the readers' complaints (libpng, libtiff,
    // libjpeg through Qt's log) would bury the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    __sanitizer_install_malloc_and_free_hooks(FillFreshMemory, IgnoreFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString extension = QString::fromLatin1(fuzzpicture::ExtensionOf(input[0]));
    const std::vector<std::uint8_t> bytes(input + 1, input + size);

    TBitmap32 picture;
    try {
        picture = ReadFilled(bytes, extension, 0xA5);
    } catch (const EEditorError&) {
        return 0;
    }
    FUZZ_CHECK(ReadFilled(bytes, extension, 0x5A) == picture);

    const std::int64_t width = picture.Width();
    const std::int64_t height = picture.Height();
    FUZZ_CHECK(width > 0 && height > 0);
    FUZZ_CHECK(width * height <= MaxPicturePixels);

    // The writer reads every pixel; its file has exactly room for them.
    const std::vector<std::uint8_t> written = EncodeBmp32(picture);
    FUZZ_CHECK(written.size() == std::size_t(54 + width * height * 4));

    // Read back through the direct path, whatever the extension.
    const TBitmap32 readBack = ReadPicture(written, extension, QtPictureDecoder());
    FUZZ_CHECK(readBack == picture);

    TBitmap32 mainSet(FontSetLayout(FontSet::Main).Width, FontHeight);
    TBitmap32 yellowSet(FontSetLayout(FontSet::Yellow).Width, FontHeight);
    mainSet.Clear(Untouched);
    yellowSet.Clear(Untouched);
    CopyPictureIntoFontSets(picture, mainSet, yellowSet);
    CheckCopiedSet(picture, mainSet, 0);
    CheckCopiedSet(picture, yellowSet, FontHeight);
    return 0;
}
