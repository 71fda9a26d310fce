/*
 * Turns the unsaved state of a document into a recovery copy and puts such a copy back. On the way
 * out, a base is taken from the font data, SnapshotForRecovery reads the document into plain
 * values, and MakeRecoveryCopy builds the copy from those values with font data of its own. On the
 * way back, Recover decodes the whole copy into an after state, records the before state, and
 * pushes one command that writes either state into the document. Per-set arrays are indexed by the
 * FontSet value throughout.
 */
#include "Recovery.h"

#include "fontdata/Errors.h"
#include "text/GlyphMap.h"

#include <QFileInfo>
#include <QUndoCommand>
#include <QUndoStack>

#include <utility>

// A recovery copy applied: both sets' pixels and both maps before and after
// (11 KB a bitmap and a few hundred glyphs a map at most), and the scene of
// each side, which undo and redo bring back first as every step does.
class TRecoverCommand : public QUndoCommand {
public:
    // A complete state, not a difference: undo and redo overwrite everything here without needing
    // to know what changed. An empty entry in Maps means the set has no map.
    struct TState {
        std::array<TBitmap32, 2> Pixels;
        std::array<std::optional<TGlyphMap>, 2> Maps;
        TScene Scene;
    };

    TRecoverCommand(TDocument& doc, TState before, TState after)
        : QUndoCommand(QStringLiteral("Recover")), doc_(doc), before_(std::move(before)), after_(std::move(after))
    {
    }

    void undo() override { Put(before_); }
    void redo() override { Put(after_); }

private:
    void Put(const TState& s)
    {
        doc_.GoTo(s.Scene);
        for (FontSet set : AllFontSets) {
            // Written straight into the document's members, so running the command adds no further
            // step to the history.
            doc_.fonts_.FontBitmap(set) = s.Pixels[std::size_t(set)];
            doc_.maps_[std::size_t(set)] = s.Maps[std::size_t(set)];
        }
        // Signalled in a second loop, once both sets and both maps are in place: a slot that reads
        // the other set then sees the same state, not half of each.
        for (FontSet set : AllFontSets) {
            emit doc_.PixelsChanged(set);
            emit doc_.MapChanged(set);
        }
    }

    // Held by reference, so the document must outlive the history that owns this command.
    TDocument& doc_;
    TState before_, after_;
};

namespace {

std::shared_ptr<const TRecoveryBase> BaseOf(const TFontData& fonts, const TRomBytes& image)
{
    auto base = std::make_shared<TRecoveryBase>();
    base->Image = image;
    base->Layout = fonts.Layout();
    base->CopierHeader = fonts.CopierHeader();
    return base;
}

} // namespace

std::shared_ptr<const TRecoveryBase> RecoveryBaseAsOpened(const TFontData& fonts)
{
    return BaseOf(fonts, fonts.OpenedImage());
}

std::shared_ptr<const TRecoveryBase> RecoveryBaseAsSaved(const TFontData& fonts)
{
    return BaseOf(fonts, fonts.RomImage());
}

TRecoverySnapshot SnapshotForRecovery(const TDocument& doc, std::shared_ptr<const TRecoveryBase> base,
                                      std::int64_t timeUtc)
{
    TRecoverySnapshot s;
    // Set before the loop below, which derives each map's page picture path from it.
    s.RomPath = QFileInfo(doc.RomPath()).absoluteFilePath();
    s.Base = std::move(base);
    for (FontSet set : AllFontSets) {
        s.Pixels[std::size_t(set)] = doc.Pixels(set);
        if (const TGlyphMap* map = doc.Map(set))
            s.Maps[std::size_t(set)] = GlyphMapText(*map, PagePicturePath(DefaultGlyphMapPath(s.RomPath, set)));
    }
    s.Scene = doc.Scene();
    s.TimeUtc = timeUtc;
    return s;
}

TRecoveryCopy MakeRecoveryCopy(const TRecoverySnapshot& snapshot)
{
    if (!snapshot.Base)
        throw EInternalError("A recovery copy needs the ROM file it is made against (internal error).");
    // The base as a load of its file would see it: its image is the image
    // as opened, and the identity is the file's.
    const TRecoveryBase& base = *snapshot.Base;
    TFontData fonts;
    // The span only views its bytes. The interleaved ones are made within this expression, which
    // keeps them alive until the load returns.
    const TLoadResult loaded
        = base.Layout == TRomLayout::Interleaved
              ? LoadFontFromImage(fonts, std::span<const std::uint8_t>(Interleave(base.CopierHeader, base.Image)))
              : LoadFontFromImage(fonts, std::span<const std::uint8_t>(base.Image.data(), base.Image.size()));
    if (loaded.Outcome != TLoadOutcome::Loaded)
        throw EInternalError("The ROM a recovery copy is made against is no ROM (internal error).");

    TRecoveryCopy copy;
    copy.RomPath = snapshot.RomPath;
    copy.Maps = snapshot.Maps;
    copy.Set = snapshot.Scene.Set;
    copy.Italic = snapshot.Scene.Italic;
    copy.EditPosition = snapshot.Scene.CurPos;
    copy.TimeUtc = snapshot.TimeUtc;
    StoreRecoveryImage(copy, fonts, snapshot.Pixels[0], snapshot.Pixels[1]);
    return copy;
}

void Recover(TDocument& doc, const TRecoveryCopy& copy)
{
    if (!doc.Editing())
        throw EInputError("No ROM is open to recover the changes into.");
    if (const auto mismatch = RomFileMismatch(copy, OpenedRomFileIdentity(doc.Fonts())))
        throw EInputError("The open ROM is not the file the recovery copy was made from: " + *mismatch + ".");

    // Everything that can be refused, before anything changes.
    TRecoverCommand::TState after;
    for (FontSet set : AllFontSets) {
        const auto& text = copy.Maps[std::size_t(set)];
        // No text leaves the after entry empty, so recovering removes a map the document has for
        // that set; undo brings it back from the before state.
        if (!text)
            continue;
        TGlyphMap map = ParseGlyphMap(*text, QStringLiteral("the recovered %1 map").arg(QLatin1String(FontSetLayout(set).Name)));
        if (map.Set() != set)
            throw EInputError(std::string("The recovered ") + FontSetLayout(set).Name + " map is for the "
                              + FontSetLayout(map.Set()).Name + " set.");
        after.Maps[std::size_t(set)] = std::move(map);
    }
    TRecoveredImage recovered = RecoverImage(copy, doc.Fonts());
    after.Pixels = std::move(recovered.Sets);
    after.Scene = TScene{copy.Set, copy.Italic, copy.EditPosition};

    TRecoverCommand::TState before;
    for (FontSet set : AllFontSets) {
        before.Pixels[std::size_t(set)] = doc.Pixels(set);
        if (const TGlyphMap* map = doc.Map(set))
            before.Maps[std::size_t(set)] = *map;
    }
    before.Scene = doc.Scene();
    // QUndoStack::push takes ownership and calls redo() at once, and that call is what applies the
    // copy. Every throw above comes before it, so a refused copy adds no step.
    doc.History()->push(new TRecoverCommand(doc, std::move(before), std::move(after)));
}
