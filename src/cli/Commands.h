// The work of quillfont's commands, their arguments already checked (the
// command table in CommandTable.cpp reads them). Each runs to the end and
// returns the exit status; messages go to the given streams, errors always,
// the rest unless quiet. Every message about a file names the file.
#pragma once

#include "Cli.h"

#include "exchange/Patch.h"

#include <QString>

#include <optional>

enum class TPictureKind { Bmp, Png };

// The picture format an export writes for `fileName`, by its extension
// (".bmp" or ".png", any case); none for any other name.
std::optional<TPictureKind> PictureKindOfName(const QString& fileName);

// Lists the file's layout, the release, the header checksum and, for each
// font set, the pixels of each code, one "key: value" a line.
int RunInfo(const QString& romFile, const TCommandOutput& io);

// Writes the 392 x 14 exchange picture of both sets. The caller has checked
// the picture name with PictureKindOfName.
int RunExport(const QString& romFile, const QString& pictureFile, TPictureKind kind, const TCommandOutput& io);

// What an import writes: the ROM file (in the layout ROM had), a patch from
// ROM as opened to it, or both. At least one is set.
struct TImportTargets {
    std::optional<QString> RomFile;
    std::optional<QString> PatchFile;
    TPatchFormat PatchFormat = TPatchFormat::Bps;  // of PatchFile, from its suffix
};

// Copies the picture into ROM's sets and writes the targets; nothing is
// written when a pixel's colour has no code. The patch is written first, so
// a refused patch leaves no ROM written either.
int RunImport(const QString& romFile, const QString& pictureFile, const TImportTargets& targets,
              const TCommandOutput& io);
