// The document and its recovery copies (exchange/RecoveryCopy.h has the
// file): what a copy of the document holds now, and a copy applied to the
// document as one step.
//
// A copy is made against the ROM file as it is on disk: the file the
// document was opened from until the first save, then the file that save
// wrote (a save under a new name included). Its patch goes from that file's
// image to what Save ROM would write now, so that opening the copy's ROM
// file and applying the copy gives exactly the unsaved document: the same
// pixels (those without a code too), both maps, the scene; and a Save then
// writes the same bytes as a save before the copy was made would have.
// (The document's "ROM as opened", which the patch commands start from,
// stays the first file: a copy made from it after a save would not apply to
// the file the copy names.)
#pragma once

#include "Document.h"
#include "exchange/RecoveryCopy.h"
#include "fontdata/RomBytes.h"
#include "fontdata/RomLayout.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The ROM file a copy is made against: its plain image and layout.
struct TRecoveryBase {
    TRomBytes Image;
    TRomLayout Layout = TRomLayout::Plain;
    std::vector<std::uint8_t> CopierHeader;
};

// The image of the file `fonts` was opened from (OpenedImage), or of the
// file its last save wrote (RomImage, right after the save).
std::shared_ptr<const TRecoveryBase> RecoveryBaseAsOpened(const TFontData& fonts);
std::shared_ptr<const TRecoveryBase> RecoveryBaseAsSaved(const TFontData& fonts);

// What a copy needs of the document, taken on the document's thread in
// under a microsecond (two bitmaps of 11 KB at most and the maps' text); the
// base is shared, not copied. MakeRecoveryCopy works on it alone, so that
// it may run on another thread.
struct TRecoverySnapshot {
    QString RomPath;  // absolute
    std::shared_ptr<const TRecoveryBase> Base;
    std::array<TBitmap32, 2> Pixels;  // by int(FontSet)
    std::array<std::optional<std::string>, 2> Maps;
    TScene Scene;
    std::int64_t TimeUtc = 0;
};

// The document as it is now (a ROM open), against `base`, stamped `timeUtc`.
TRecoverySnapshot SnapshotForRecovery(const TDocument& doc, std::shared_ptr<const TRecoveryBase> base,
                                      std::int64_t timeUtc);
// The copy of a snapshot: the patch from the base's image to the sets
// encoded as a save encodes them, the kept pixels, the maps, the scene.
TRecoveryCopy MakeRecoveryCopy(const TRecoverySnapshot& snapshot);

// Applies `copy` to the open document, which must hold the ROM file the
// copy was made from as opened (its size and CRC-32): both sets' pixels,
// both maps and the scene become the copy's, as one step of the history
// named "Recover" (so one Undo takes it back, and the document is unsaved,
// as it was when the copy was made). A document holding another file, a
// patch that does not apply, or a map that cannot be read throws
// EInputError and changes nothing.
void Recover(TDocument& doc, const TRecoveryCopy& copy);

