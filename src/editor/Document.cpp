#include "Document.h"

#include "Stroke.h"
#include "WorkStrip.h"
#include "exchange/Exchange.h"
#include "exchange/ExchangeCore.h"
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "text/TextRender.h"

#include <QFileInfo>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

namespace {

std::size_t IndexOf(FontSet set)
{
    return std::size_t(set);
}

// How a step's name shows a glyph ("Add Glyph 'é'", "Add Glyph U+0009").
QString Quoted(char32_t id)
{
    return QString::fromStdString(GlyphName(id));
}

// The line a save's refusal ends with: how many pixels without a code each
// set holds, and the key that finds them.
std::string UncodedCountLine(const TFontData& fonts)
{
    int counts[2] = {0, 0};
    for (FontSet set : AllFontSets) {
        std::vector<TUncodedPixel> found;
        AppendUncodedPixels(set, fonts.FontBitmap(set), found);
        counts[int(set)] = int(found.size());
    }
    const int total = counts[0] + counts[1];
    std::string who;
    for (FontSet set : AllFontSets) {
        if (counts[int(set)] == 0)
            continue;
        who += (who.empty() ? "" : " and ") + std::string(FontSetLayout(set).Name)
               + (who.empty() ? " holds " : " ") + std::to_string(counts[int(set)]);
    }
    return who + (total == 1 ? " pixel whose colour is outside the palette; F3 finds it."
                             : " pixels whose colours are outside the palette; F3 finds them.");
}

bool PasteFits(int width, int height)
{
    return width <= TDocument::MaxPasteSide && height <= TDocument::MaxPasteSide;
}

} // namespace

// ---- Commands ----------------------------------------------------------------
//
// Each command's redo() makes its change (the stack runs it when the command
// is pushed) and undo() reverses it. A command of the pixels brings back
// the scene it was made in, as a user's own switch would; a map edit keeps
// the scene as it is.

// Pixels painted or pasted in one set: every font pixel the step changed,
// before and after. A stroke is one command that grows: each cell that takes
// a new colour is pushed as a command of its own, which the stack merges
// into the stroke's command while the stroke is open (same serial, same
// set and view).
class TPaintCommand : public QUndoCommand {
public:
    enum { Id = 1 };

    TPaintCommand(TDocument& doc, const QString& text, int serial, TScene before, TScene after, TStroke pixels)
        : QUndoCommand(text), doc_(doc), serial_(serial), before_(before), after_(after), pixels_(std::move(pixels))
    {
    }

    int id() const override { return serial_ > 0 ? Id : -1; }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const TPaintCommand*>(other);
        if (next->serial_ != serial_ || next->after_.Set != after_.Set || next->after_.Italic != after_.Italic)
            return false;
        for (const TPixelChange& c : next->pixels_.Changes())
            pixels_.Record(c.X, c.Y, c.Before, c.After);
        after_ = next->after_;
        // A stroke that put every pixel back as it was is no step.
        setObsolete(pixels_.Empty());
        return true;
    }

    void undo() override { Put(before_, false); }
    void redo() override { Put(after_, true); }

private:
    void Put(const TScene& scene, bool after)
    {
        doc_.GoTo(scene);
        TBitmap32& pixels = doc_.fonts_.FontBitmap(scene.Set);
        if (after)
            pixels_.Redo(pixels);
        else
            pixels_.Undo(pixels);
        // The columns the step touched, so that a view of a few columns
        // (the text preview's lines) redraws only what uses them.
        int first = std::numeric_limits<int>::max(), last = -1;
        for (const TPixelChange& c : pixels_.Changes()) {
            first = std::min(first, c.X);
            last = std::max(last, c.X);
        }
        if (last >= 0)
            emit doc_.PixelsChanged(scene.Set, first, last);
        else
            emit doc_.PixelsChanged(scene.Set);
    }

    TDocument& doc_;
    int serial_;  // the stroke's; 0 for a step that merges with none
    TScene before_, after_;
    TStroke pixels_;  // font columns of before_.Set
};

// Both sets' pixels replaced at once (an import, a colour replacement): the
// bitmaps before and after, 11 KB each at most.
class TSetsCommand : public QUndoCommand {
public:
    struct TState {
        TBitmap32 Main, Yellow;
        TScene Scene;
    };

    TSetsCommand(TDocument& doc, const QString& text, TState before, TState after)
        : QUndoCommand(text), doc_(doc), before_(std::move(before)), after_(std::move(after))
    {
    }

    void undo() override { Put(before_, after_); }
    void redo() override { Put(after_, before_); }

private:
    void Put(const TState& s, const TState& other)
    {
        doc_.fonts_.FontBitmap(FontSet::Main) = s.Main;
        doc_.fonts_.FontBitmap(FontSet::Yellow) = s.Yellow;
        doc_.GoTo(s.Scene);
        if (s.Main != other.Main)
            emit doc_.PixelsChanged(FontSet::Main);
        if (s.Yellow != other.Yellow)
            emit doc_.PixelsChanged(FontSet::Yellow);
    }

    TDocument& doc_;
    TState before_, after_;
};

// A map edit: the set's whole map before and after (a map is a few hundred
// glyphs at most). It leaves the scene as it is: a map has no edit window.
class TMapCommand : public QUndoCommand {
public:
    TMapCommand(TDocument& doc, const QString& text, FontSet set, std::optional<TGlyphMap> before,
                std::optional<TGlyphMap> after)
        : QUndoCommand(text), doc_(doc), set_(set), before_(std::move(before)), after_(std::move(after))
    {
    }
    void undo() override { doc_.PutMap(set_, before_); }
    void redo() override { doc_.PutMap(set_, after_); }

private:
    TDocument& doc_;
    FontSet set_;
    std::optional<TGlyphMap> before_, after_;
};

// Insert Column and Delete Column: one set's pixels and its map, each
// before and after (a bitmap of 11 KB and a map of a few hundred glyphs at
// most), with the scene the step was made in, so that the map never gets
// out of step with the pixels it describes.
class TColumnsCommand : public QUndoCommand {
public:
    struct TState {
        TBitmap32 Pixels;
        std::optional<TGlyphMap> Map;
    };

    TColumnsCommand(TDocument& doc, const QString& text, FontSet set, TScene scene, TState before, TState after)
        : QUndoCommand(text), doc_(doc), set_(set), scene_(scene), before_(std::move(before)), after_(std::move(after))
    {
    }

    void undo() override { Put(before_); }
    void redo() override { Put(after_); }

private:
    void Put(const TState& s)
    {
        doc_.GoTo(scene_);
        doc_.fonts_.FontBitmap(set_) = s.Pixels;
        doc_.maps_[IndexOf(set_)] = s.Map;
        emit doc_.PixelsChanged(set_);
        emit doc_.MapChanged(set_);
    }

    TDocument& doc_;
    FontSet set_;
    TScene scene_;
    TState before_, after_;
};

// ---- Document ----------------------------------------------------------------

TDocument::TDocument(QObject* parent) : QObject(parent), history_(new QUndoStack(this))
{
    connect(history_, &QUndoStack::cleanChanged, this, [this](bool clean) { emit ModifiedChanged(!clean); });
}

TDocument::~TDocument() = default;

bool TDocument::Modified() const
{
    return !history_->isClean();
}

TBitmap32 TDocument::WorkStrip() const
{
    TBitmap32 strip;
    if (fonts_.Loaded())
        BuildWorkStrip(fonts_.FontBitmap(scene_.Set), scene_.Set, scene_.Italic, strip);
    return strip;
}

int TDocument::CurPosMax() const
{
    if (!fonts_.Loaded())
        return 0;
    return StripWidth(scene_.Set, scene_.Italic) - EditColumns;
}

bool TDocument::CellHoldsFontPixel(int column, int row) const
{
    return StripHoldsFontPixel(scene_.Set, scene_.Italic, scene_.CurPos + column, row);
}

int TDocument::FontColumnOfCell(int column, int row) const
{
    if (column < 0 || column >= EditColumns || row < 0 || row >= FontHeight)
        return -1;
    return FontColumnOfStrip(scene_.Set, scene_.Italic, scene_.CurPos + column, row);
}

TEditWindowMarks TDocument::EditWindowMarks() const
{
    TEditWindowMarks marks{};
    if (!fonts_.Loaded())
        return marks;
    const TBitmap32& pixels = fonts_.FontBitmap(scene_.Set);
    for (int row = 0; row < FontHeight; ++row)
        for (int column = 0; column < EditColumns; ++column) {
            TCellMark& mark = marks[std::size_t(row * EditColumns + column)];
            const int x = FontColumnOfCell(column, row);
            if (x < 0)
                mark = TCellMark::Margin;
            else if (!GetColorHEX(pixels.Pixel(x, row)))
                mark = TCellMark::Uncoded;
        }
    return marks;
}

void TDocument::AnnouncePosition()
{
    const int curPosMax = CurPosMax();
    if (scene_.CurPos == shownPos_ && curPosMax == shownPosMax_)
        return;
    shownPos_ = scene_.CurPos;
    shownPosMax_ = curPosMax;
    emit PositionChanged(shownPos_, shownPosMax_);
}

void TDocument::GoTo(const TScene& scene)
{
    if (scene.Set != scene_.Set || scene.Italic != scene_.Italic) {
        scene_.Set = scene.Set;
        scene_.Italic = scene.Italic;
        scene_.CurPos = std::clamp(scene.CurPos, 0, CurPosMax());
        emit ViewChanged(scene_.Set, scene_.Italic);
        AnnouncePosition();
        return;
    }
    ScrollTo(scene.CurPos);
}

// ---- Glyph maps --------------------------------------------------------------

const TGlyphMap* TDocument::Map(FontSet set) const
{
    const auto& map = maps_[IndexOf(set)];
    return map ? &*map : nullptr;
}

void TDocument::PutMap(FontSet set, const std::optional<TGlyphMap>& map)
{
    maps_[IndexOf(set)] = map;
    emit MapChanged(set);
}

void TDocument::PushMap(FontSet set, std::optional<TGlyphMap> after, const QString& what)
{
    if (!editing_)
        return;  // a closed document takes no steps
    std::optional<TGlyphMap> before = maps_[IndexOf(set)];
    if (before == after)
        return;  // no step for an edit that changes nothing
    history_->push(new TMapCommand(*this, what, set, std::move(before), std::move(after)));
}

void TDocument::SetMap(FontSet set, const TGlyphMap& map, const QString& what)
{
    if (map.Set() != set)
        throw EInputError(std::string("The map is for ") + FontSetLayout(map.Set()).Name + ", not "
                          + FontSetLayout(set).Name);
    PushMap(set, map, what);
}

void TDocument::LoadMap(FontSet set, const QString& file)
{
    SetMap(set, ReadGlyphMap(file), QStringLiteral("Load Glyph Map"));
}

void TDocument::SetGlyph(FontSet set, const TGlyph& glyph, std::optional<char32_t> replacedId)
{
    TGlyphMap map = maps_[IndexOf(set)].value_or(TGlyphMap(set));
    const bool added = !replacedId && !map.Contains(glyph.Id);
    if (replacedId && *replacedId != glyph.Id) {
        if (map.Contains(glyph.Id))
            throw EInputError(GlyphName(glyph.Id) + " is in the map already");
        // The kernings of the old character go with it.
        map.RemoveGlyph(*replacedId);
    }
    map.SetGlyph(glyph);  // refuses a glyph with a fault
    PushMap(set, std::move(map), (added ? QStringLiteral("Add Glyph ") : QStringLiteral("Edit Glyph ")) + Quoted(glyph.Id));
}

void TDocument::RemoveGlyph(FontSet set, char32_t id)
{
    const TGlyphMap* current = Map(set);
    if (!current || !current->Contains(id))
        return;
    TGlyphMap map = *current;
    map.RemoveGlyph(id);
    PushMap(set, std::move(map), QStringLiteral("Remove Glyph ") + Quoted(id));
}

void TDocument::SaveMapCopy(FontSet set, const QString& path) const
{
    if (const TGlyphMap* map = Map(set))
        WriteGlyphMap(*map, fonts_.FontBitmap(set), path);
}

// ---- ROM --------------------------------------------------------------------

std::optional<TLoadOutcome> TDocument::OpenRom(const QString& file)
{
    if (editing_)
        return std::nullopt;
    // Loaded into a fresh document, which replaces the open one only once
    // it was read and recognised.
    TFontData loaded;
    const TLoadResult result = LoadFont(loaded, file);
    if (result.Outcome == TLoadOutcome::WrongRom) {
        refusedRom_ = QFileInfo(file).fileName() + QStringLiteral(": ") + QString::fromStdString(result.Details);
        return TLoadOutcome::WrongRom;
    }

    // The maps beside the ROM: a file that is there is read; no file means
    // no map; a file that cannot be used leaves the set without a map and
    // is remembered, so that no save replaces it unasked.
    std::array<std::optional<TGlyphMap>, 2> maps;
    std::array<std::optional<TUnreadMap>, 2> unread;
    for (FontSet set : AllFontSets) {
        const QString path = DefaultGlyphMapPath(file, set);
        if (!QFileInfo::exists(path))
            continue;
        try {
            TGlyphMap map = ReadGlyphMap(path);
            if (map.Set() != set)
                throw EInputError(QStringLiteral("%1: the map is for %2, not %3")
                                      .arg(path, QString::fromLatin1(FontSetLayout(map.Set()).Name),
                                           QString::fromLatin1(FontSetLayout(set).Name))
                                      .toStdString());
            maps[IndexOf(set)] = std::move(map);
        } catch (const EEditorError& e) {
            unread[IndexOf(set)] = TUnreadMap{path, QString::fromStdString(e.what())};
        }
    }

    fonts_ = std::move(loaded);
    maps_ = std::move(maps);
    unread_ = std::move(unread);
    romPath_ = file;
    lastFound_.reset();
    strokeOpen_ = false;
    history_->clear();
    scene_ = TScene{FontSet::Main, scene_.Italic, 0};
    editing_ = true;
    emit FileChanged(romPath_);
    emit ViewChanged(scene_.Set, scene_.Italic);
    AnnouncePosition();
    for (FontSet set : AllFontSets) {
        emit PixelsChanged(set);
        emit MapChanged(set);
    }
    emit EditingChanged(true);
    return TLoadOutcome::Loaded;
}

void TDocument::CloseRom()
{
    if (!editing_)
        return;
    editing_ = false;
    strokeOpen_ = false;
    history_->clear();
    emit EditingChanged(false);
}

template <class Step>
void TDocument::Encoding(Step step)
{
    try {
        step();
    } catch (const EUncodedPixel& e) {
        ShowFontPixel(e.Pixel.Set, e.Pixel.Column, e.Pixel.Row);
        throw EUncodedPixel(e, UncodedCountLine(fonts_));
    }
}

std::vector<FontSet> TDocument::MapsReplacingUnreadFiles(const QString& romFile) const
{
    std::vector<FontSet> sets;
    for (FontSet set : AllFontSets) {
        const auto& unread = unread_[IndexOf(set)];
        if (!unread || !Map(set))
            continue;
        if (QFileInfo(DefaultGlyphMapPath(romFile, set)).absoluteFilePath() == QFileInfo(unread->File).absoluteFilePath())
            sets.push_back(set);
    }
    return sets;
}

void TDocument::SaveRom(const QString& file, const std::vector<FontSet>& keep)
{
    Encoding([&] { WriteFont(fonts_, file); });
    if (file != romPath_) {
        romPath_ = file;
        emit FileChanged(romPath_);
    }
    emit RomWritten(file);
    for (FontSet set : AllFontSets) {
        const TGlyphMap* map = Map(set);
        const bool kept = std::find(keep.begin(), keep.end(), set) != keep.end();
        if (!map || kept)
            continue;
        const QString path = DefaultGlyphMapPath(file, set);
        WriteGlyphMap(*map, fonts_.FontBitmap(set), path);
        // The file that could not be read is now the map the user made.
        auto& unread = unread_[IndexOf(set)];
        if (unread && QFileInfo(unread->File).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
            unread.reset();
    }
    history_->setClean();
}

void TDocument::SavePatch(const QString& file, TPatchFormat format)
{
    Encoding([&] { WritePatch(fonts_, file, format); });
}

std::vector<std::uint8_t> TDocument::ReadPatchBase(const QString& cleanRom) const
{
    return ::ReadPatchBase(fonts_, cleanRom);
}

void TDocument::SavePatchAgainst(const std::vector<std::uint8_t>& base, const QString& file, TPatchFormat format)
{
    Encoding([&] { WritePatchAgainst(fonts_, base, file, format); });
}

void TDocument::ShowFontPixel(FontSet set, int column, int row)
{
    if (set != scene_.Set || !fonts_.Loaded())
        return;
    const int x = StripColumnOf(set, scene_.Italic, column, row);
    if (x < 0 || (x >= scene_.CurPos && x < scene_.CurPos + EditColumns))
        return;
    ScrollTo(x - EditColumns / 2);
}

// ---- Pictures ---------------------------------------------------------------

void TDocument::ExportBmp(const QString& file) const
{
    ExportBMP(fonts_.FontBitmap(FontSet::Main), fonts_.FontBitmap(FontSet::Yellow), file);
}

std::vector<TUncodedPixel> TDocument::ImportBmp(const QString& file)
{
    if (!editing_)
        return {};
    // Read and check the whole picture before anything changes.
    const TBitmap32 picture = LoadPictureFile(file);
    importNote_ = QString::fromStdString(PictureUseText(picture.Width(), picture.Height()));

    TSetsCommand::TState before{fonts_.FontBitmap(FontSet::Main), fonts_.FontBitmap(FontSet::Yellow), scene_};
    TSetsCommand::TState after = before;
    CopyPictureIntoFontSets(picture, after.Main, after.Yellow);
    after.Scene = TScene{FontSet::Main, scene_.Italic, 0};
    if (after.Main == before.Main && after.Yellow == before.Yellow)
        GoTo(after.Scene);  // an import that changes no pixel only moves the editor: no step
    else
        history_->push(new TSetsCommand(*this, QStringLiteral("Import BMP"), std::move(before), std::move(after)));
    return FindUncodedPixels(fonts_);
}

// ---- Colours outside the palette ----------------------------------------------

TDocument::TFoundColor TDocument::FindNextUncoded()
{
    TFoundColor found;
    if (!editing_)
        return found;
    std::vector<TUncodedPixel> pixels = FindUncodedPixels(fonts_);
    if (pixels.empty())
        return found;

    // Storage order: set, then row, then column.
    const auto key = [](const TUncodedPixel& p) { return std::tuple(int(p.Set), p.Row, p.Column); };
    auto next = pixels.begin();
    if (lastFound_) {
        next = std::find_if(pixels.begin(), pixels.end(), [&](const TUncodedPixel& p) { return key(p) > key(*lastFound_); });
        if (next == pixels.end())
            next = pixels.begin();  // past the end: from the start again
    }
    const TUncodedPixel pixel = *next;
    lastFound_ = pixel;
    found.Pixel = pixel;
    if (StripColumnOf(pixel.Set, scene_.Italic, pixel.Column, pixel.Row) < 0) {
        found.Where = StripColumnOf(pixel.Set, !scene_.Italic, pixel.Column, pixel.Row) < 0
                          ? TFoundColor::TWhere::ColumnNotShown
                          : TFoundColor::TWhere::NotInView;
        return found;
    }
    if (pixel.Set != scene_.Set)
        SelectFontSet(pixel.Set);
    ShowFontPixel(pixel.Set, pixel.Column, pixel.Row);
    found.Where = TFoundColor::TWhere::Shown;
    return found;
}

int TDocument::ReplaceUncodedColors()
{
    if (!editing_)
        return 0;
    const auto replace = [](TBitmap32& pixels) {
        int changed = 0;
        for (int y = 0; y < pixels.Height(); ++y)
            for (int x = 0; x < pixels.Width(); ++x)
                if (!GetColorHEX(pixels.Pixel(x, y))) {
                    pixels.SetPixel(x, y, NearestPaletteEntry(pixels.Pixel(x, y)).Color);
                    ++changed;
                }
        return changed;
    };
    TSetsCommand::TState before{fonts_.FontBitmap(FontSet::Main), fonts_.FontBitmap(FontSet::Yellow), scene_};
    TSetsCommand::TState after = before;
    const int changed = replace(after.Main) + replace(after.Yellow);
    if (changed == 0)
        return 0;
    history_->push(new TSetsCommand(*this, QStringLiteral("Replace Colours"), std::move(before), std::move(after)));
    return changed;
}

// ---- Clipboard --------------------------------------------------------------

namespace {
// The strip as a picture for the clipboard: the italic view's margin cells
// hold no pixel, so they go out with alpha 0 (their colour kept) and a
// paste of the picture leaves the cells under them as they are.
TBitmap32 ClipboardStrip(const TBitmap32& strip, FontSet set, bool italic)
{
    TBitmap32 picture = strip;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (!StripHoldsFontPixel(set, italic, x, y))
                picture.SetPixel(x, y, picture.Pixel(x, y) & 0x00FFFFFFu);
    return picture;
}
} // namespace

TBitmap32 TDocument::CopyEditWindow() const
{
    TBitmap32 window(EditColumns, FontHeight);
    ClipboardStrip(WorkStrip(), scene_.Set, scene_.Italic)
        .DrawTo(window, window.BoundsRect(), TRect{scene_.CurPos, 0, scene_.CurPos + EditColumns, FontHeight});
    return window;
}

TBitmap32 TDocument::CopyStrip() const
{
    return ClipboardStrip(WorkStrip(), scene_.Set, scene_.Italic);
}

TDocument::TPasteOutcome TDocument::PasteChecked(const QImage& picture, const std::function<void(const TBitmap32&)>& paste)
{
    if (!editing_)
        return TPasteOutcome::NotEditing;
    if (picture.isNull())
        return TPasteOutcome::NoPicture;
    // Refused before it is converted: no copy is made of a picture that
    // cannot be pasted.
    if (!PasteFits(picture.width(), picture.height()))
        return TPasteOutcome::TooLarge;
    paste(FromQImage(picture));
    return TPasteOutcome::Pasted;
}

TDocument::TPasteOutcome TDocument::PasteImage(const QImage& picture)
{
    return PasteChecked(picture, [this](const TBitmap32& pixels) { Paste(pixels); });
}

bool TDocument::Paste(const TBitmap32& picture)
{
    const int width = StripWidth(scene_.Set, scene_.Italic) - scene_.CurPos;
    return PastePixels(picture, width, [this](int x, int y) {
        return FontColumnOfStrip(scene_.Set, scene_.Italic, scene_.CurPos + x, y);  // -1: a margin
    });
}

bool TDocument::PastePixels(const TBitmap32& picture, int room, const std::function<int(int x, int y)>& columnOf)
{
    if (!PasteFits(picture.Width(), picture.Height()))
        return false;
    if (!editing_)
        return true;  // a closed document takes no steps
    const TBitmap32& pixels = fonts_.FontBitmap(scene_.Set);
    TStroke paste;
    const int width = std::min(picture.Width(), room);
    const int height = std::min(picture.Height(), FontHeight);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int column = columnOf(x, y);
            if (column < 0)
                continue;  // a margin holds no pixel
            if (AlphaOf(picture.Pixel(x, y)) == 0)
                continue;  // a transparent pixel leaves its cell as it is
            paste.Record(column, y, pixels.Pixel(column, y), picture.Pixel(x, y));
        }
    if (!paste.Empty())
        history_->push(new TPaintCommand(*this, QStringLiteral("Paste"), 0, scene_, scene_, std::move(paste)));
    return true;
}

// ---- Letters ----------------------------------------------------------------

TColumnEditResult TDocument::EditColumn(int column, bool insert)
{
    if (!editing_)
        return {};
    const FontSet set = scene_.Set;
    TColumnsCommand::TState before{fonts_.FontBitmap(set), maps_[IndexOf(set)]};
    TColumnsCommand::TState after = before;
    // The rules work on copies: a refusal leaves the document as it was.
    TGlyphMap* map = after.Map ? &*after.Map : nullptr;
    TColumnEditResult result = insert ? ::InsertColumn(after.Pixels, set, map, column)
                                      : ::DeleteColumn(after.Pixels, set, map, column);
    if (after.Pixels == before.Pixels && after.Map == before.Map)
        return result;  // nothing moved: no step
    history_->push(new TColumnsCommand(*this, insert ? QStringLiteral("Insert Column") : QStringLiteral("Delete Column"),
                                       set, scene_, std::move(before), std::move(after)));
    return result;
}

TColumnEditResult TDocument::InsertColumn(int column)
{
    return EditColumn(column, true);
}

TColumnEditResult TDocument::DeleteColumn(int column)
{
    return EditColumn(column, false);
}

TColumnRun TDocument::MapGlyphRun(FontSet set, int column) const
{
    // The run does not depend on the character; any scalar value asks for
    // it with the column's own refusals.
    return PlanMapGlyph(set, column, U' ').Run;
}

TMapGlyphPlan TDocument::PlanMapGlyph(FontSet set, int column, char32_t character) const
{
    return MapGlyphAt(fonts_.FontBitmap(set), set, Map(set), column, character);
}

void TDocument::MapGlyph(FontSet set, int column, char32_t character)
{
    if (!editing_)
        return;
    const TMapGlyphPlan plan = PlanMapGlyph(set, column, character);
    PushMap(set, ApplyMapGlyphPlan(Map(set), plan), QStringLiteral("Map Glyph ") + Quoted(character));
}

TDetectResult TDocument::DetectGlyphs(FontSet set, const std::u32string& characters, TDetectOptions options)
{
    // A map found anew keeps the line height of the map it replaces.
    if (const TGlyphMap* map = Map(set))
        options.LineHeight = map->LineHeight();
    TDetectResult result = DetectGlyphMap(fonts_.FontBitmap(set), set, characters, options);
    if (editing_)
        PushMap(set, result.Map, QStringLiteral("Detect Glyphs"));
    return result;
}

TDetectUnmappedResult TDocument::DetectUnmappedGlyphs(FontSet set, const std::u32string& characters,
                                                      const TDetectOptions& options)
{
    TDetectUnmappedResult result = DetectUnmapped(fonts_.FontBitmap(set), set, Map(set), characters, options);
    if (editing_)
        PushMap(set, result.Map, QStringLiteral("Detect Glyphs"));
    return result;
}

void TDocument::SetKerningPair(FontSet set, char32_t first, char32_t second, int amount,
                               std::optional<TGlyphMap::TPair> replaced)
{
    if (!editing_ || (!maps_[IndexOf(set)] && amount == 0))
        return;  // no pair to remove: no map made for it
    TGlyphMap map = maps_[IndexOf(set)].value_or(TGlyphMap(set));
    const TGlyphMap::TPair pair{first, second};
    if (replaced && *replaced != pair) {
        if (map.Kerning(first, second) != 0)
            throw EInputError("The pair " + GlyphName(first) + " " + GlyphName(second) + " is in the map already.");
        ::RemoveKerningPair(map, replaced->first, replaced->second);
    }
    ::SetKerningPair(map, first, second, amount);  // checks the characters and the amount
    PushMap(set, std::move(map), QStringLiteral("Edit Kerning"));
}

void TDocument::RemoveKerningPair(FontSet set, char32_t first, char32_t second)
{
    const TGlyphMap* current = Map(set);
    if (!editing_ || !current)
        return;
    TGlyphMap map = *current;
    if (::RemoveKerningPair(map, first, second))
        PushMap(set, std::move(map), QStringLiteral("Edit Kerning"));
}

TBitmap32 TDocument::CopyGlyph(int column) const
{
    const FontSet set = scene_.Set;
    const TBitmap32& pixels = fonts_.FontBitmap(set);
    RequireEditableColumn(set, column);
    const std::optional<TColumnRun> run = GlyphColumnsAt(pixels, set, Map(set), column);
    if (!run)
        throw EInputError("Column " + std::to_string(column) + " is empty.");
    TBitmap32 picture(run->Width, FontHeight);
    pixels.DrawTo(picture, picture.BoundsRect(), TRect{run->First, 0, run->First + run->Width, FontHeight});
    return picture;
}

TDocument::TPasteOutcome TDocument::PasteImageAt(const QImage& picture, int column)
{
    return PasteChecked(picture, [this, column](const TBitmap32& pixels) { PasteAt(pixels, column); });
}

bool TDocument::PasteAt(const TBitmap32& picture, int column)
{
    if (!PasteFits(picture.Width(), picture.Height()))
        return false;
    if (!editing_)
        return true;  // a closed document takes no steps
    RequireEditableColumn(scene_.Set, column);
    const TFontSetLayout& layout = FontSetLayout(scene_.Set);
    const int lastEditable = layout.FirstEditable + layout.EditableWidth - 1;
    return PastePixels(picture, lastEditable - column + 1, [column](int x, int) { return column + x; });
}

void TDocument::ScrollToFontColumn(int column)
{
    if (!fonts_.Loaded())
        return;
    // Strip column = font column - FirstEditable + the shift of the row; the
    // top row carries the largest shift of the italic view. Computed rather
    // than looked up, so that a column the strip does not hold in that row
    // (the last editable one in italic, those before and after the editable
    // ones) still clamps to the nearest position.
    const int shift = scene_.Italic ? ItalicShift(0) : 0;
    ScrollTo(column - FontSetLayout(scene_.Set).FirstEditable + shift);
}

// ---- The scene ----------------------------------------------------------------

void TDocument::SelectFontSet(FontSet set)
{
    GoTo(TScene{set, scene_.Italic, 0});
    // The same set again still starts at column 0, as a fresh choice does.
}

void TDocument::SetItalic(bool italic)
{
    GoTo(TScene{scene_.Set, italic, scene_.CurPos});
}

void TDocument::ScrollTo(int curPos)
{
    curPos = std::clamp(curPos, 0, CurPosMax());
    if (curPos == scene_.CurPos)
        return;
    scene_.CurPos = curPos;
    AnnouncePosition();
}

void TDocument::ScrollBy(int columns)
{
    ScrollTo(scene_.CurPos + columns);
}

// ---- Painting -------------------------------------------------------------------

void TDocument::BeginStroke()
{
    strokeOpen_ = true;
    ++strokeSerial_;
}

bool TDocument::Paint(int column, int row, TColor32 color)
{
    if (!editing_)
        return false;
    const int x = FontColumnOfCell(column, row);
    if (x < 0)
        return false;  // a margin cell takes no paint
    const TColor32 before = fonts_.FontBitmap(scene_.Set).Pixel(x, row);
    if (before == color)
        return false;
    TStroke cell;
    cell.Record(x, row, before, color);
    // While a stroke is open its cells merge into one command; the scene
    // before is the stroke's start, which the first cell's command holds.
    history_->push(new TPaintCommand(*this, QStringLiteral("Paint"), strokeOpen_ ? strokeSerial_ : 0, scene_, scene_,
                                     std::move(cell)));
    return true;
}

void TDocument::EndStroke()
{
    strokeOpen_ = false;
}

void TDocument::Undo()
{
    if (strokeOpen_ || !editing_)
        return;
    history_->undo();
}

void TDocument::Redo()
{
    if (strokeOpen_ || !editing_)
        return;
    history_->redo();
}
