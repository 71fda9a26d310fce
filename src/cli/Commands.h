// The work of quillfont's commands, their arguments already checked (the
// command table in CommandTable.cpp reads them). Each runs to the end and
// returns the exit status; messages go to the given streams, errors always,
// the rest unless quiet. Every message about a file names the file.
#pragma once

#include "Cli.h"

#include "exchange/Patch.h"
#include "fontdata/FontSet.h"
#include "text/Detect.h"
#include "text/TextRender.h"

#include <QString>

#include <optional>
#include <string>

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
    std::optional<QString> PatchBase;  // the clean ROM the patch starts from; ROM when none
};

// Copies the picture into ROM's sets and writes the targets; nothing is
// written when a pixel's colour has no code. The patch is written first, so
// a refused patch leaves no ROM written either.
int RunImport(const QString& romFile, const QString& pictureFile, const TImportTargets& targets,
              const TCommandOutput& io);

// A refused input found before any work: "quillfont: <message>" on io's
// error stream; returns ExitRefused.
int Refused(const TCommandOutput& io, const QString& message);

// What glyphs detects and where it writes the map.
struct TGlyphsRequest {
    FontSet Set = FontSet::Main;
    std::u32string Characters;   // in strip order
    TDetectOptions Detect;
    QString MapFile;             // ends in .fnt; the page picture goes beside it
};

// Detects a map in ROM's set and writes the page picture, then the map.
// Glyphs found and characters given that differ are status 4, the map
// written all the same.
int RunGlyphs(const QString& romFile, const TGlyphsRequest& request, const TCommandOutput& io);

// The text render and measure work on: the --text argument or a file.
struct TTextSource {
    QString Text;                  // when File is none
    std::optional<QString> File;
};

// Renders the text with the map on the map's set of ROM and writes the
// picture. Characters the map lacks are listed and make status 4; the
// picture, with placeholders, is written all the same.
int RunRender(const QString& romFile, const QString& mapFile, const TTextSource& text, const TRenderOptions& options,
              const QString& pictureFile, TPictureKind kind, const TCommandOutput& io);

// Prints each line's width; a line wider than `maxWidth` or a character
// the map lacks is a problem line on the error stream and status 4.
int RunMeasure(const QString& romFile, const QString& mapFile, const TTextSource& text, bool italic,
               std::optional<int> maxWidth, const TCommandOutput& io);

// Brings back the document a recovery copy holds, without the window: reads
// the copy, then the ROM file it names (or `romFile`), refused unless its
// size and CRC-32 are those the copy was made from; applies the copy's
// patch and writes the plain image to `outFile`, and each map the copy
// holds beside it (DefaultGlyphMapPath of `outFile`, with its page
// picture), each through a temporary file. Maps are read before anything is
// written. Pixels whose colours have no code (which no ROM image holds) are
// listed and make status 3, everything written all the same.
int RunRecover(const QString& copyFile, const QString& outFile, const std::optional<QString>& romFile,
               const TCommandOutput& io);
