// quillfont's three commands. Each runs to the end and returns the exit
// status; messages go to the given streams, errors always, the rest unless
// quiet.
#pragma once

#include <QString>

#include <cstdio>
#include <optional>

enum TExitStatus {
    ExitDone = 0,
    ExitUsage = 1,
    ExitRefused = 2,   // unreadable file, wrong ROM, bad picture, write failure
    ExitUncoded = 3,   // picture colours without a code
};

struct TCommandOutput {
    std::FILE* Out = stdout;
    std::FILE* Err = stderr;
    bool Quiet = false;
};

enum class TPictureKind { Bmp, Png };

// The picture format an export writes for `fileName`, by its extension
// (".bmp" or ".png", any case); none for any other name.
std::optional<TPictureKind> PictureKindOfName(const QString& fileName);

// Lists the release, the size and, for each font set, the pixels of each
// code, one "key: value" a line.
int RunInfo(const QString& romFile, const TCommandOutput& io);

// Writes the 392 x 14 exchange picture of both sets. The caller has checked
// the picture name with PictureKindOfName.
int RunExport(const QString& romFile, const QString& pictureFile, TPictureKind kind, const TCommandOutput& io);

// Copies the picture into ROM's sets and writes the whole image to
// `outFile`; nothing is written when a pixel's colour has no code.
int RunImport(const QString& romFile, const QString& pictureFile, const QString& outFile, const TCommandOutput& io);
