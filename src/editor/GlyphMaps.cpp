/*
 * Keeps an optional glyph map and an undo stack for each font set. An edit prepares a whole new
 * map and hands it to Push, which drops it if nothing differs, stores it through Put and then
 * records a step with both versions. Undo, redo and loading go to Put directly, so they too emit
 * MapChanged but add no step. The undo stack's clean mark doubles as the map's saved state.
 */
#include "GlyphMaps.h"

#include "fontdata/Errors.h"
#include "text/TextRender.h"

#include <QFileInfo>
#include <QUndoCommand>
#include <QUndoStack>

#include <utility>

namespace {
std::size_t IndexOf(FontSet set)
{
    return set == FontSet::Main ? 0 : 1;
}
} // namespace

// A map edit: the whole map before and after (a map is a few hundred
// glyphs at most). Pushed once the change is made, so its first redo does
// nothing.
class TMapStep : public QUndoCommand {
public:
    TMapStep(TGlyphMaps& maps, FontSet set, std::optional<TGlyphMap> before, std::optional<TGlyphMap> after)
        : maps_(maps), set_(set), before_(std::move(before)), after_(std::move(after))
    {
    }
    void undo() override { maps_.Put(set_, before_); }
    void redo() override
    {
        // QUndoStack::push calls redo() at once, when Push has already stored the map; storing it
        // again would emit MapChanged twice for one edit.
        if (pushed_)
            maps_.Put(set_, after_);
        pushed_ = true;
    }

private:
    TGlyphMaps& maps_;
    FontSet set_;
    std::optional<TGlyphMap> before_, after_;
    bool pushed_ = false;
};

TGlyphMaps::TGlyphMaps(QObject* parent) : QObject(parent)
{
    for (FontSet set : AllFontSets) {
        QUndoStack* history = new QUndoStack(this);
        histories_[IndexOf(set)] = history;
        // The stack reports clean, the signal modified, hence the negation. It fires only when the
        // state flips, so a second unsaved edit in a row emits nothing.
        connect(history, &QUndoStack::cleanChanged, this, [this, set](bool clean) { emit ModifiedChanged(set, !clean); });
    }
}

TGlyphMaps::~TGlyphMaps() = default;

const TGlyphMap* TGlyphMaps::Map(FontSet set) const
{
    const auto& map = maps_[IndexOf(set)];
    return map ? &*map : nullptr;
}

QUndoStack* TGlyphMaps::History(FontSet set) const
{
    return histories_[IndexOf(set)];
}

bool TGlyphMaps::Modified(FontSet set) const
{
    return !History(set)->isClean();
}

void TGlyphMaps::LoadBeside(const QString& romPath)
{
    refusals_.clear();
    for (FontSet set : AllFontSets) {
        const QString path = DefaultGlyphMapPath(romPath, set);
        std::optional<TGlyphMap> map;
        if (QFileInfo::exists(path)) {
            try {
                map = ReadGlyphMap(path);
                if (map->Set() != set) {
                    refusals_ << QStringLiteral("%1: the map is for %2, not %3")
                                     .arg(path, QString::fromLatin1(FontSetLayout(map->Set()).Name),
                                          QString::fromLatin1(FontSetLayout(set).Name));
                    map.reset();
                }
            } catch (const EEditorError& e) {
                refusals_ << QString::fromStdString(e.what());
                map.reset();
            }
        }
        // The old steps hold maps from before this load; undoing one afterwards would put such a
        // map back.
        History(set)->clear();
        Put(set, map);
    }
}

void TGlyphMaps::Put(FontSet set, const std::optional<TGlyphMap>& map)
{
    maps_[IndexOf(set)] = map;
    emit MapChanged(set);
}

void TGlyphMaps::Push(FontSet set, std::optional<TGlyphMap> after)
{
    // Copied before Put overwrites the slot, since the step needs the old map for undo.
    std::optional<TGlyphMap> before = maps_[IndexOf(set)];
    if (before == after)
        return;  // no step for an edit that changes nothing
    Put(set, after);
    History(set)->push(new TMapStep(*this, set, std::move(before), std::move(after)));
}

void TGlyphMaps::SetMap(FontSet set, const TGlyphMap& map)
{
    if (map.Set() != set)
        throw EInputError(std::string("The map is for ") + FontSetLayout(map.Set()).Name + ", not "
                          + FontSetLayout(set).Name);
    Push(set, map);
}

void TGlyphMaps::SetGlyph(FontSet set, const TGlyph& glyph, std::optional<char32_t> replacedId)
{
    // Works on a copy, so a throw further down leaves the stored map and its history as they were.
    TGlyphMap map = maps_[IndexOf(set)].value_or(TGlyphMap(set));
    if (replacedId && *replacedId != glyph.Id) {
        if (map.Contains(glyph.Id))
            throw EInputError("'" + EncodeUtf8(glyph.Id) + "' is in the map already");
        // The kernings of the old character go with it.
        map.RemoveGlyph(*replacedId);
    }
    map.SetGlyph(glyph);  // refuses a glyph with a fault
    Push(set, std::move(map));
}

void TGlyphMaps::RemoveGlyph(FontSet set, char32_t id)
{
    const TGlyphMap* current = Map(set);
    if (!current || !current->Contains(id))
        return;
    TGlyphMap map = *current;
    map.RemoveGlyph(id);
    Push(set, std::move(map));
}

void TGlyphMaps::Save(FontSet set, const TBitmap32& fontBitmap, const QString& path)
{
    const TGlyphMap* map = Map(set);
    if (!map)
        return;
    WriteGlyphMap(*map, fontBitmap, path);
    // Reached only if the write did not throw, so a failed save leaves the modified state alone.
    History(set)->setClean();
}
