// The glyph maps of the open document: for each font set one map or none,
// each with its own history. Widget-free; the session owns one and loads it
// from beside the ROM on every open (DefaultGlyphMapPath). Map edits are
// apart from the document's history: undoing a map edit never touches a
// pixel, and a map's clean state says whether it has unsaved changes.
#pragma once

#include "fontdata/FontSet.h"
#include "text/GlyphMap.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QUndoStack;

class TGlyphMaps : public QObject {
    Q_OBJECT
public:
    explicit TGlyphMaps(QObject* parent = nullptr);
    ~TGlyphMaps() override;

    // The set's map, or nullptr when it has none.
    const TGlyphMap* Map(FontSet set) const;
    // The set's map edits, one step each. Clean: nothing to save.
    QUndoStack* History(FontSet set) const;
    bool Modified(FontSet set) const;

    // Replaces both maps with those beside `romPath`: a map file that is
    // there is read; no file means no map; a file that is refused (it cannot
    // be read, ParseGlyphMap refuses it, or it names the other set) leaves
    // the set without a map and its text ("FILE:LINE: what is wrong") in
    // Refusals(). The histories start empty and clean.
    void LoadBeside(const QString& romPath);
    // The refusals of the last LoadBeside, Main's first.
    const QStringList& Refusals() const { return refusals_; }

    // ---- Edits: one undoable step each; a refused edit throws EInputError
    // with the reason and changes nothing. ----
    // Replaces the set's whole map (a detection, a loaded file); the map
    // must be for `set`.
    void SetMap(FontSet set, const TGlyphMap& map);
    // Adds or replaces the glyph; a set without a map gets an empty one
    // first. `replacedId` names the glyph being edited when the edit changes
    // its character: that glyph goes, and the new id must not be another
    // glyph's.
    void SetGlyph(FontSet set, const TGlyph& glyph, std::optional<char32_t> replacedId = std::nullopt);
    void RemoveGlyph(FontSet set, char32_t id);

    // Writes the set's map and its page picture (WriteGlyphMap) to `path`
    // and marks the map saved. `fontBitmap` is the set's pixels now.
    // Nothing to write without a map; failures throw as WriteGlyphMap does.
    void Save(FontSet set, const TBitmap32& fontBitmap, const QString& path);

signals:
    // The set's map changed: loaded, edited, undone or redone.
    void MapChanged(FontSet set);
    // The set's map gained or lost unsaved changes.
    void ModifiedChanged(FontSet set, bool modified);

private:
    friend class TMapStep;
    void Put(FontSet set, const std::optional<TGlyphMap>& map);
    void Push(FontSet set, std::optional<TGlyphMap> after);

    std::array<std::optional<TGlyphMap>, 2> maps_;
    std::array<QUndoStack*, 2> histories_{};
    QStringList refusals_;
};
