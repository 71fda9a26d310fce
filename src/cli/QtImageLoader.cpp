#include "QtImageLoader.h"

#include "QtImageApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

const char* const ModuleFile = QUILLFONT_MODULE_FILE;

// The table of the loaded module, or null with the reason in `failure`.
// Tried once a process: the result never changes while it runs.
struct TLoaded {
    const TQtImageApi* Api = nullptr;
    std::string Failure;
};

TLoaded LoadModule()
{
    TLoaded result;
    std::string tried;
    for (const QString& place : QtImageModulePlaces()) {
        if (!QFileInfo(place).isFile()) {
            tried += (tried.empty() ? "" : " or ") + QDir::toNativeSeparators(place).toStdString();
            continue;
        }
        // An absolute path: dlopen searches no folder for it. The module is
        // never closed; Qt Gui stays loaded until the process ends.
        void* handle = dlopen(QFile::encodeName(place).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            result.Failure = why ? why : "dlopen failed";
            return result;
        }
        const auto entry = reinterpret_cast<TQtImageEntry>(dlsym(handle, QtImageEntryName));
        if (!entry) {
            result.Failure = place.toStdString() + " has no " + QtImageEntryName;
            return result;
        }
        const TQtImageApi* api = entry();
        if (!api || api->Version != QtImageApiVersion || api->TableSize != sizeof(TQtImageApi)) {
            result.Failure = place.toStdString() + " is of another version ("
                             + std::to_string(api ? api->Version : 0) + ", this quillfont needs "
                             + std::to_string(QtImageApiVersion) + ")";
            return result;
        }
        result.Api = api;
        return result;
    }
    result.Failure = "there is no " + tried;
    return result;
}

// The module's table; throws EModuleUnavailable naming `what` needs it.
const TQtImageApi& Api(const std::string& what)
{
    static const TLoaded loaded = LoadModule();
    if (!loaded.Api)
        throw EModuleUnavailable(what + " quillfont-qtimage.so, which cannot be loaded: " + loaded.Failure);
    return *loaded.Api;
}

// Takes what a call returned: frees the error text and throws for a failure.
void Check(const TQtImageApi& api, std::int32_t status, char* error)
{
    const std::unique_ptr<char, void (*)(void*)> text(error, api.Free);
    const std::string message = text ? text.get() : "";
    switch (status) {
    case QtImageOk:
        return;
    case QtImageNoMemory:
        throw std::bad_alloc();
    case QtImageFileError:
        throw EFileError(message);
    default:
        throw EInputError(message);
    }
}

// Who needs the module to read pictures of `format`, for the message when
// it cannot be loaded.
std::string ReadersNeed(const QByteArray& format)
{
    if (format == "bmp")
        return "BMP pictures other than uncompressed 32-bit ones need";
    return format.toUpper().toStdString() + " pictures need";
}

} // namespace

QStringList QtImageModulePlaces()
{
    // applicationDirPath: the folder of the running executable itself
    // (/proc/self/exe), whatever argv[0] or the current folder say.
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString file = QString::fromUtf8(ModuleFile);
    return {QDir(exeDir).filePath(file),
            QDir::cleanPath(QDir(exeDir).filePath(QStringLiteral(QUILLFONT_MODULE_INSTALL_DIR "/") + file))};
}

std::vector<std::uint8_t> EncodePngWithModule(const TBitmap32& picture)
{
    const TQtImageApi& api = Api("PNG pictures need");
    std::uint8_t* png = nullptr;
    std::size_t size = 0;
    char* error = nullptr;
    const std::int32_t status = api.EncodePng(picture.Bits(), picture.Width(), picture.Height(), &png, &size, &error);
    const std::unique_ptr<std::uint8_t, void (*)(void*)> owned(png, api.Free);
    Check(api, status, error);
    return std::vector<std::uint8_t>(png, png + size);
}

TGeneralDecoder ModulePictureDecoder()
{
    TGeneralDecoder decoder;
    decoder.ReadsFormat = [](const QByteArray& format) {
        return Api(ReadersNeed(format)).ReadsFormat(format.constData()) != 0;
    };
    decoder.Decode = [](const std::vector<std::uint8_t>& bytes, const QByteArray& format) {
        const TQtImageApi& api = Api(ReadersNeed(format));
        std::int32_t width = 0, height = 0;
        std::uint32_t* pixels = nullptr;
        char* error = nullptr;
        const std::int32_t status
            = api.Decode(bytes.data(), bytes.size(), format.constData(), &width, &height, &pixels, &error);
        const std::unique_ptr<std::uint32_t, void (*)(void*)> owned(pixels, api.Free);
        Check(api, status, error);
        TBitmap32 picture(width, height);
        std::copy_n(pixels, std::size_t(width) * std::size_t(height), picture.Bits());
        return picture;
    };
    return decoder;
}
