// quillfont's side of quillfont-qtimage.so (QtImageApi.h): the module is
// loaded on first use, only from fixed places derived from the location of
// the running executable (never from a name or folder taken from the
// environment, the command line or the current folder):
//   1. the executable's own folder (the build tree);
//   2. QUILLFONT_MODULE_INSTALL_DIR relative to it (the installed layout).
#pragma once

#include "exchange/ExchangeCore.h"
#include "fontdata/Errors.h"

#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

// The module is needed but cannot be loaded. The text reads
// "<what> need(s) quillfont-qtimage.so, which cannot be loaded: <reason>".
class EModuleUnavailable : public EEditorError {
public:
    using EEditorError::EEditorError;
};

// The module files tried, in order.
QStringList QtImageModulePlaces();

// The bytes of a PNG file of `picture` (8-bit red, green, blue and alpha),
// written by Qt's PNG writer in the module. Throws EModuleUnavailable, or
// EInputError when the writer fails.
std::vector<std::uint8_t> EncodePngWithModule(const TBitmap32& picture);

// Qt's image readers in the module as the general decoder; the module is
// loaded only once a picture needs it.
TGeneralDecoder ModulePictureDecoder();
