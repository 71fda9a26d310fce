/*
 * Carries out the editing of two font sets through a work strip: painting and pasting change the
 * strip, and ApplyChanges copies it back into its set's bitmap. InitEditor rebuilds the strip from
 * that bitmap and so drops whatever was not applied, which is why a switch of set or view applies
 * first. A stroke gathers pixel changes until EndStroke pushes it as one history step; a paste, an
 * import or a set switch ends it before doing its own work. Undoing a step goes back into the
 * session's private state, restores the scene and then the pixels, and announces the result by
 * signals.
 */
#include "EditSession.h"

#include "Editing.h"
#include "GlyphMaps.h"
#include "WorkStrip.h"
#include "exchange/Exchange.h"
#include "exchange/ExchangeCore.h"
#include "fontdata/Palette.h"

#include <QFileInfo>

#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <utility>

// ---- History steps ---------------------------------------------------------
//
// A step is pushed once its change is already made, so the stack's first
// redo() of it does nothing. Undo and redo first bring back the scene the
// step was made in (set, view, position), switching the way a user would,
// then put its pixels back.

class TStrokeStep : public QUndoCommand {
public:
    // The stroke is taken over by move. The two positions differ when the window was scrolled
    // while the stroke lasted: undo returns to the first, redo to the second.
    TStrokeStep(TEditSession& session, TStroke stroke, FontSet set, bool italic, int posBefore, int posAfter)
        : session_(session), stroke_(std::move(stroke)), set_(set), italic_(italic), posBefore_(posBefore),
          posAfter_(posAfter)
    {
    }

    void undo() override { Put(posBefore_, false); }
    void redo() override
    {
        // QUndoStack::push calls redo() at once. The pixels are already painted by then, so the
        // first call does no more than set the flag.
        if (pushed_)
            Put(posAfter_, true);
        pushed_ = true;
    }

private:
    void Put(int curPos, bool after)
    {
        // The scene must come first: the stroke's coordinates are strip columns, which mean the
        // right pixels only in a strip built for the same set and view. GoTo may rebuild the
        // strip, which would also wipe pixels put back before it.
        session_.GoTo(set_, italic_, curPos);
        TEditorState& ed = session_.editor_;
        if (after)
            stroke_.Redo(ed.WorkStrip);
        else
            stroke_.Undo(ed.WorkStrip);
        // The strip now differs from its set, whose bitmap may still hold
        // the stroke from an earlier apply: the strip is the truth until the
        // next apply.
        ed.FontModified = true;
        // Set for an undo as well as a redo, so that CurrentPixels lays the strip over the bitmap
        // instead of returning the bitmap's older pixels.
        session_.unapplied_ = true;
        emit session_.PixelsChanged(set_);
    }

    TEditSession& session_;
    TStroke stroke_;
    FontSet set_;
    bool italic_;
    int posBefore_, posAfter_;
    bool pushed_ = false;
};

// An import replaces both sets and drops the painting the strip held; undo
// brings back both sets, the strip as it was (painting included) and the
// scene the user was in.
class TImportStep : public QUndoCommand {
public:
    // Whole copies rather than differences. The strip is kept apart from the two sets because it
    // can hold painting that neither bitmap has.
    struct TState {
        TBitmap32 Main, Yellow, Strip;
        FontSet Set = FontSet::Main;
        bool Italic = true;
        int CurPos = 0;
        bool FontModified = false;
    };

    TImportStep(TEditSession& session, TState before, TState after)
        : session_(session), before_(std::move(before)), after_(std::move(after))
    {
    }

    static TState Capture(const TEditSession& s)
    {
        const TEditorState& ed = s.editor_;
        // The bitmaps are taken as they stand, without applying the strip, so a restored state has
        // the same split between applied and unapplied pixels. The values must follow the field
        // order of TState.
        return {s.fonts_.FontBitmap(FontSet::Main), s.fonts_.FontBitmap(FontSet::Yellow), ed.WorkStrip, ed.ActiveFontSet,
                ed.ItalicMode, ed.CurPos, ed.FontModified};
    }

    void undo() override { Put(before_); }
    void redo() override
    {
        if (pushed_)
            Put(after_);
        pushed_ = true;
    }

private:
    void Put(const TState& s)
    {
        TEditorState& ed = session_.editor_;
        session_.fonts_.FontBitmap(FontSet::Main) = s.Main;
        session_.fonts_.FontBitmap(FontSet::Yellow) = s.Yellow;
        // Set and view go in before the build, which reads the view from the editor's state.
        session_.SetScene(s.Set, s.Italic);
        BuildStripFor(ed, session_.fonts_, s.Set);  // the strip's size and background
        // The build filled the strip from the set's bitmap; the saved strip replaces that,
        // bringing back painting the bitmap never received.
        ed.WorkStrip = s.Strip;
        ed.CurPos = std::clamp(s.CurPos, 0, session_.CurPosMax());
        ed.FontModified = s.FontModified;
        // The state does not keep unapplied_, so FontModified stands in for it. After an apply
        // FontModified can still be true with nothing unapplied; CurrentPixels then merely
        // overlays pixels equal to the set's own.
        session_.unapplied_ = s.FontModified;
        // The signals start once fonts, strip, position and flags are all restored, so a slot that
        // reads the session back finds one consistent state.
        emit session_.ViewChanged(s.Set, s.Italic);
        session_.AnnouncePosition();
        for (FontSet set : AllFontSets)
            emit session_.PixelsChanged(set);
    }

    TEditSession& session_;
    TState before_, after_;
    bool pushed_ = false;
};

// ---- Session ----------------------------------------------------------------

TEditSession::TEditSession(QObject* parent)
    : QObject(parent), history_(new QUndoStack(this)), glyphMaps_(new TGlyphMaps(this))
{
    // The stack reports "clean" and the session reports "modified", hence the negation.
    connect(history_, &QUndoStack::cleanChanged, this, [this](bool clean) { emit ModifiedChanged(!clean); });
}

TEditSession::~TEditSession() = default;

bool TEditSession::Modified() const
{
    return !history_->isClean();
}

int TEditSession::CurPosMax() const
{
    // The leading :: picks the free function; without it the member of the same name would be
    // found.
    return ::CurPosMax(editor_);
}

TBitmap32 TEditSession::CurrentPixels(FontSet set) const
{
    // A copy, so laying the strip over it leaves the document's own bitmap as last applied.
    TBitmap32 pixels = fonts_.FontBitmap(set);
    // A strip with nothing unapplied equals its set wherever it holds a
    // font pixel.
    if (set == editor_.ActiveFontSet && unapplied_)
        ApplyWorkStrip(editor_.WorkStrip, set, editor_.ItalicMode, pixels);
    return pixels;
}

void TEditSession::AnnouncePosition()
{
    const int curPosMax = CurPosMax();
    // The range is compared too: a rebuilt strip can change the largest position while the window
    // stays at the same column. Both remembered values start at -1, so the first call announces.
    if (editor_.CurPos == shownPos_ && curPosMax == shownPosMax_)
        return;
    shownPos_ = editor_.CurPos;
    shownPosMax_ = curPosMax;
    emit PositionChanged(shownPos_, shownPosMax_);
}

void TEditSession::SetHover(int column, int row)
{
    if (editor_.HoverX == column && editor_.HoverY == row)
        return;
    editor_.HoverX = column;
    editor_.HoverY = row;
    emit HoverChanged();
}

void TEditSession::SetScene(FontSet set, bool italic)
{
    // Changes the two fields and nothing else. Until InitEditor or BuildStripFor runs, the strip
    // still belongs to the former scene, so pixels to be kept must be applied before this call.
    editor_.ActiveFontSet = set;
    editor_.ItalicMode = italic;
}

namespace {

// The line a save's refusal ends with: how many pixels without a code each
// set holds, and the key that finds them.
std::string UncodedCountLine(const TFontData& fonts)
{
    // Indexed by int(set), so this relies on the two sets having the values 0 and 1.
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
        // With counts 3 and 2 the line begins "<first> holds 3 and <second> 2 pixels whose
        // colours"; a set with count 0 is left out. The singular ending is for a total of exactly
        // 1, not for one set.
        who += (who.empty() ? "" : " and ") + std::string(FontSetLayout(set).Name)
               + (who.empty() ? " holds " : " ") + std::to_string(counts[int(set)]);
    }
    return who + (total == 1 ? " pixel whose colour is outside the palette; F3 finds it."
                             : " pixels whose colours are outside the palette; F3 finds them.");
}

} // namespace

bool TEditSession::CellHoldsFontPixel(int column, int row) const
{
    return StripHoldsFontPixel(editor_.ActiveFontSet, editor_.ItalicMode, editor_.CurPos + column, row);
}

TEditWindowMarks TEditSession::EditWindowMarks() const
{
    TEditWindowMarks marks{};
    const TBitmap32& strip = editor_.WorkStrip;
    // A strip too small to cover the window, such as one not built yet, would be read outside its
    // bounds below; the marks stay at their initial value instead.
    if (strip.Width() < editor_.CurPos + EditColumns || strip.Height() < FontHeight)
        return marks;
    for (int row = 0; row < FontHeight; ++row)
        for (int column = 0; column < EditColumns; ++column) {
            // Row by row: with 10 columns, row 2 column 3 is element 23.
            TCellMark& mark = marks[std::size_t(row * EditColumns + column)];
            // Margin is tested first: such a cell shows background, so whether its colour has a
            // code says nothing about the font.
            if (!CellHoldsFontPixel(column, row))
                mark = TCellMark::Margin;
            else if (!GetColorHEX(strip.Pixel(editor_.CurPos + column, row)))
                mark = TCellMark::Uncoded;
        }
    return marks;
}

int TEditSession::PenPanel() const
{
    for (std::size_t i = 0; i < Palette.size(); ++i)
        if (Palette[i].Color == editor_.PenColor)
            return int(i);
    return -1;
}

void TEditSession::ForgetPointerAndSearch()
{
    SetHover(-1, -1);
    lastFound_.reset();
}

// ---- ROM --------------------------------------------------------------------

std::optional<TLoadOutcome> TEditSession::OpenRom(const QString& file)
{
    // Checked before the file is touched, so a call while editing neither reads anything nor
    // changes the refusal text.
    if (editing_)
        return std::nullopt;
    // Loaded into a fresh document, which replaces the open one only once
    // it was read and recognised.
    TFontData loaded;
    // A throw from here leaves the open document alone, as only the local object has been written
    // to.
    const TLoadResult result = LoadFont(loaded, file);
    if (result.Outcome == TLoadOutcome::WrongRom) {
        refusedRom_ = QFileInfo(file).fileName() + QStringLiteral(": ") + QString::fromStdString(result.Details);
        return TLoadOutcome::WrongRom;
    }

    fonts_ = std::move(loaded);
    romPath_ = file;
    ForgetPointerAndSearch();
    glyphMaps_->LoadBeside(file);  // a refused map leaves no map; the open goes on
    // The unfinished stroke is discarded rather than ended: it and the steps cleared next hold
    // pixels of the previous document and must not be replayed on the new one.
    stroke_.reset();
    history_->clear();
    SetScene(FontSet::Main, editor_.ItalicMode);
    InitEditor(FontSet::Main, 0);
    for (FontSet set : AllFontSets)
        emit PixelsChanged(set);
    // Turned on after the strip is built and both sets are announced, so slots of those earlier
    // signals still see Editing() false.
    editing_ = true;
    emit EditingChanged(true);
    return TLoadOutcome::Loaded;
}

void TEditSession::CloseRom()
{
    if (!editing_)
        return;
    // Goes off before the history is cleared, so a slot that hears ModifiedChanged from the
    // clearing already sees a closed session. Pixels of an unfinished stroke stay in the strip but
    // get no step.
    editing_ = false;
    stroke_.reset();
    history_->clear();
    emit EditingChanged(false);
}

void TEditSession::BeginSave()
{
    ApplyChanges(editor_.ActiveFontSet);
}

template <class Step>
void TEditSession::Encoding(Step step)
{
    try {
        step();
    } catch (const EUncodedPixel& e) {
        // ShowFontPixel ignores a pixel of the other set, so the window moves only for the set
        // being edited.
        ShowFontPixel(e.Pixel.Set, e.Pixel.Column, e.Pixel.Row);
        // A new exception is built from the caught one with the count line added. Errors of other
        // types pass through unchanged.
        throw EUncodedPixel(e, UncodedCountLine(fonts_));
    }
}

void TEditSession::SaveRom(const QString& file)
{
    Encoding([&] { WriteFont(fonts_, file); });
    // Reached only when the write returned; a throw leaves the document modified. The patch
    // functions below never mark it clean, since a patch is not the saved ROM.
    history_->setClean();
}

QString TEditSession::PatchTarget(const QString& file, TPatchFormat chosen, TPatchFormat& format)
{
    QString target = file;
    format = chosen;
    // With Bps chosen, "a.ips" stays as named and becomes an IPS patch, "a" becomes "a.bps", and
    // "a.v2" keeps its name and is written as BPS.
    if (const auto named = PatchFormatOfName(file))
        format = *named;
    else if (QFileInfo(file).suffix().isEmpty())
        target += format == TPatchFormat::Bps ? QStringLiteral(".bps") : QStringLiteral(".ips");
    return target;
}

QString TEditSession::SavePatch(const QString& file, TPatchFormat chosen)
{
    TPatchFormat format;
    const QString target = PatchTarget(file, chosen, format);
    Encoding([&] { WritePatch(fonts_, target, format); });
    return target;
}

std::vector<std::uint8_t> TEditSession::ReadPatchBase(const QString& cleanRom) const
{
    return ::ReadPatchBase(fonts_, cleanRom);
}

QString TEditSession::SavePatchAgainst(const std::vector<std::uint8_t>& base, const QString& file,
                                       TPatchFormat chosen)
{
    TPatchFormat format;
    const QString target = PatchTarget(file, chosen, format);
    Encoding([&] { WritePatchAgainst(fonts_, base, target, format); });
    return target;
}

namespace {
// Functions, not namespace-scope objects: the window's dialog settings are
// built from them during static initialisation.
QString BpsFilter() { return QStringLiteral("BPS patch (*.bps)"); }
QString IpsFilter() { return QStringLiteral("IPS patch (*.ips)"); }
} // namespace

QString TEditSession::PatchFilters()
{
    // Two semicolons separate the filters in the string Qt's file dialogs take.
    return BpsFilter() + QStringLiteral(";;") + IpsFilter();
}

TPatchFormat TEditSession::PatchFormatOfFilter(const QString& filter)
{
    return filter == IpsFilter() ? TPatchFormat::Ips : TPatchFormat::Bps;
}

void TEditSession::ShowFontPixel(FontSet set, int column, int row)
{
    if (set != editor_.ActiveFontSet || editor_.WorkStrip.Width() == 0)
        return;
    const int x = StripColumnOf(set, editor_.ItalicMode, column, row);
    // A negative x means the view does not hold this font column. A pixel already inside the
    // window moves nothing, so the view does not jump needlessly.
    if (x < 0 || (x >= editor_.CurPos && x < editor_.CurPos + EditColumns))
        return;
    // Puts the pixel near the middle: x = 50 starts the window at 45, covering 45 to 54. Near an
    // edge ScrollTo clamps: x = 2 gives -3, then 0, and the pixel is still inside.
    ScrollTo(x - EditColumns / 2);
}

// ---- Pictures ---------------------------------------------------------------

void TEditSession::ExportBmp(const QString& file)
{
    ApplyChanges(editor_.ActiveFontSet);
    ExportBMP(fonts_.FontBitmap(FontSet::Main), fonts_.FontBitmap(FontSet::Yellow), file);
}

std::vector<TUncodedPixel> TEditSession::ImportBmp(const QString& file)
{
    // Read and check the whole picture before anything changes.
    const TBitmap32 picture = LoadPictureFile(file);
    importNote_ = QString::fromStdString(PictureUseText(picture.Width(), picture.Height()));
    // Ended before the state is captured, so painting under way becomes its own step below the
    // import's.
    EndStroke();

    // Taken with the strip's painting included. Compared with the bare bitmaps, an import that
    // only discards unapplied painting would look like no change and could not be undone.
    const std::array<TBitmap32, 2> pixelsBefore{CurrentPixels(FontSet::Main), CurrentPixels(FontSet::Yellow)};
    TImportStep::TState before = TImportStep::Capture(*this);
    CopyPictureIntoFontSets(picture, fonts_.FontBitmap(FontSet::Main), fonts_.FontBitmap(FontSet::Yellow));
    SetScene(FontSet::Main, editor_.ItalicMode);
    // Builds the strip from the imported pixels, so it must follow the copy; it also clears both
    // flags, which the captured "after" state relies on.
    InitEditor(FontSet::Main, 0);

    // An import that leaves every pixel of the document as it was (painting
    // held in the strip included) only moves the editor: no step.
    bool changed = false;
    for (std::size_t i = 0; i < AllFontSets.size(); ++i)
        if (fonts_.FontBitmap(AllFontSets[i]) != pixelsBefore[i]) {
            changed = true;
            emit PixelsChanged(AllFontSets[i]);
        }
    if (changed)
        history_->push(new TImportStep(*this, std::move(before), TImportStep::Capture(*this)));
    return FindUncodedPixels(fonts_);
}

// ---- Colours outside the palette ----------------------------------------------

TEditSession::TFoundColour TEditSession::FindNextUncoded()
{
    // Starts as NoneLeft, which is also the answer when no ROM is being edited.
    TFoundColour found;
    if (!editing_)
        return found;
    EndStroke();
    std::vector<TUncodedPixel> pixels;
    for (FontSet set : AllFontSets)
        AppendUncodedPixels(set, CurrentPixels(set), pixels);
    if (pixels.empty())
        return found;

    // Storage order: set, then row, then column.
    const auto key = [](const TUncodedPixel& p) { return std::tuple(int(p.Set), p.Row, p.Column); };
    auto next = pixels.begin();
    if (lastFound_) {
        // Compares places, not pixels, so the search goes on from the right spot even if the pixel
        // found last has since been repainted.
        next = std::find_if(pixels.begin(), pixels.end(), [&](const TUncodedPixel& p) { return key(p) > key(*lastFound_); });
        if (next == pixels.end())
            next = pixels.begin();  // past the end: from the start again
    }
    const TUncodedPixel pixel = *next;
    // Remembered even when the pixel cannot be shown; otherwise the next call would stop at it
    // again.
    lastFound_ = pixel;
    found.Pixel = pixel;
    if (StripColumnOf(pixel.Set, editor_.ItalicMode, pixel.Column, pixel.Row) < 0) {
        found.Where = StripColumnOf(pixel.Set, !editor_.ItalicMode, pixel.Column, pixel.Row) < 0
                          ? TFoundColour::TWhere::ColumnNotShown
                          : TFoundColour::TWhere::NotInView;
        return found;
    }
    // The switch must come first, as ShowFontPixel does nothing for a set that is not active. It
    // opens the set at column 0, from where the window moves if needed.
    if (pixel.Set != editor_.ActiveFontSet)
        SelectFontSet(pixel.Set);
    ShowFontPixel(pixel.Set, pixel.Column, pixel.Row);
    found.Where = TFoundColour::TWhere::Shown;
    return found;
}

int TEditSession::ReplaceUncodedColours()
{
    if (!editing_)
        return 0;
    EndStroke();
    int counts[2] = {0, 0};
    for (FontSet set : AllFontSets) {
        std::vector<TUncodedPixel> found;
        // Counted over the current pixels, so a pixel present in both bitmap and strip counts
        // once. One hidden in the bitmap under unapplied painting is replaced below but not
        // counted.
        AppendUncodedPixels(set, CurrentPixels(set), found);
        counts[int(set)] = int(found.size());
    }
    if (counts[0] + counts[1] == 0)
        return 0;

    // Both bitmaps and the strip: the strip's painting is the set's truth
    // until the next apply, and where it holds none it equals its set.
    const auto replace = [](TBitmap32& pixels) {
        for (int y = 0; y < pixels.Height(); ++y)
            for (int x = 0; x < pixels.Width(); ++x)
                if (!GetColorHEX(pixels.Pixel(x, y)))
                    pixels.SetPixel(x, y, NearestPaletteEntry(pixels.Pixel(x, y)).Color);
    };
    TImportStep::TState before = TImportStep::Capture(*this);
    for (FontSet set : AllFontSets)
        replace(fonts_.FontBitmap(set));
    // Changed in place instead of rebuilt, so unapplied painting, position and flags survive.
    replace(editor_.WorkStrip);
    history_->push(new TImportStep(*this, std::move(before), TImportStep::Capture(*this)));
    for (FontSet set : AllFontSets)
        if (counts[int(set)] > 0)
            emit PixelsChanged(set);
    return counts[0] + counts[1];
}

// ---- Clipboard --------------------------------------------------------------

TBitmap32 TEditSession::CopyEditWindow() const
{
    TBitmap32 window(EditColumns, FontHeight);
    // The right edge is exclusive: at position 20 the columns 20 to 29 are copied.
    editor_.WorkStrip.DrawTo(window, window.BoundsRect(),
                             TRect{editor_.CurPos, 0, editor_.CurPos + EditColumns, FontHeight});
    return window;
}

TBitmap32 TEditSession::CopyStrip() const
{
    return editor_.WorkStrip;
}

namespace {
bool PasteFits(int width, int height)
{
    // A limit for each side, not for the area: 4096 passes and 4097 is refused.
    return width <= TEditSession::MaxPasteSide && height <= TEditSession::MaxPasteSide;
}
} // namespace

TEditSession::TPasteOutcome TEditSession::PasteImage(const QImage& picture)
{
    if (!editing_)
        return TPasteOutcome::NotEditing;
    if (picture.isNull())
        return TPasteOutcome::NoPicture;
    // Refused before it is converted: no copy is made of a picture that
    // cannot be pasted.
    if (!PasteFits(picture.width(), picture.height()))
        return TPasteOutcome::TooLarge;
    Paste(FromQImage(picture));
    return TPasteOutcome::Pasted;
}

bool TEditSession::Paste(const TBitmap32& picture)
{
    if (!PasteFits(picture.Width(), picture.Height()))
        return false;
    EndStroke();
    TStroke paste;
    TBitmap32& strip = editor_.WorkStrip;
    // Clips at the strip's right edge: a 12-column picture with 10 columns left loses its last 2.
    const int width = std::min(picture.Width(), strip.Width() - editor_.CurPos);
    const int height = std::min(picture.Height(), strip.Height());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = editor_.CurPos + x;
            if (!StripHoldsFontPixel(editor_.ActiveFontSet, editor_.ItalicMode, sx, y))
                continue;  // a margin keeps the set's background
            // Recorded before the pixel is set, because the stroke needs the old colour for undo.
            paste.Record(sx, y, strip.Pixel(sx, y), picture.Pixel(x, y));
            strip.SetPixel(sx, y, picture.Pixel(x, y));
        }
    // Set even when the paste recorded nothing; unapplied_ and the history step depend on a
    // non-empty stroke.
    editor_.FontModified = true;
    if (!paste.Empty()) {
        unapplied_ = true;
        history_->push(new TStrokeStep(*this, std::move(paste), editor_.ActiveFontSet, editor_.ItalicMode,
                                       editor_.CurPos, editor_.CurPos));
        emit PixelsChanged(editor_.ActiveFontSet);
    }
    return true;
}

// ---- Editing ----------------------------------------------------------------

void TEditSession::InitEditor(FontSet set, int curPos)
{
    // Painting the strip held and no apply took is dropped: the pixels
    // readers see change back.
    const bool dropped = unapplied_;
    // Read before the active set is overwritten, so the signal at the end names the set that was
    // active on entry.
    const FontSet shown = editor_.ActiveFontSet;
    editor_.ActiveFontSet = set;
    BuildStripFor(editor_, fonts_, set);
    // Clamped after the build, when the range is that of the new strip.
    editor_.CurPos = std::clamp(curPos, 0, CurPosMax());
    editor_.FontModified = false;
    unapplied_ = false;
    emit ViewChanged(set, editor_.ItalicMode);
    AnnouncePosition();
    if (dropped)
        emit PixelsChanged(shown);
}

void TEditSession::ApplyChanges(FontSet set)
{
    ApplyStripTo(editor_, fonts_, set);
    // The flag describes the active set's strip, so applying to another set leaves it alone.
    // FontModified is not cleared here, so a later switch may apply the same pixels again.
    if (set == editor_.ActiveFontSet)
        unapplied_ = false;
}

void TEditSession::SelectFontSet(FontSet set)
{
    // Must precede the scene change: EndStroke stores the active set and view in the step.
    EndStroke();
    if (editor_.FontModified)
        ApplyChanges(editor_.ActiveFontSet);
    // Follows the apply, which uses the view in the editor's state to map strip columns back to
    // font columns.
    SetScene(set, editor_.ItalicMode);
    InitEditor(set, 0);
}

void TEditSession::SetItalic(bool italic)
{
    EndStroke();
    ApplyChanges(editor_.ActiveFontSet);
    SetScene(editor_.ActiveFontSet, italic);
    InitEditor(editor_.ActiveFontSet, editor_.CurPos);
}

void TEditSession::GoTo(FontSet set, bool italic, int curPos)
{
    if (set != editor_.ActiveFontSet || italic != editor_.ItalicMode) {
        // Follows the user's switches: a change of view always applies, a change of set alone only
        // when there is painting. No stroke is ended here; Undo and Redo have done that before a
        // step calls this.
        if (editor_.FontModified || italic != editor_.ItalicMode)
            ApplyChanges(editor_.ActiveFontSet);
        SetScene(set, italic);
        InitEditor(set, curPos);
        return;
    }
    ScrollTo(curPos);
}

void TEditSession::ScrollTo(int curPos)
{
    curPos = std::clamp(curPos, 0, CurPosMax());
    if (curPos == editor_.CurPos)
        return;
    editor_.CurPos = curPos;
    AnnouncePosition();
}

void TEditSession::ScrollBy(int columns)
{
    ScrollTo(editor_.CurPos + columns);
}

void TEditSession::OverviewPress(int column, bool primary)
{
    if (!primary)
        return;
    overviewDragging_ = true;
    // Fixed for the whole drag. With a base of 40, pressing 5 columns right of CursorWindowX goes
    // to 45 and dragging to 8 columns right goes to 48; using the moving position would add up the
    // offsets.
    overviewBase_ = editor_.CurPos;
    OverviewMove(column);
}

void TEditSession::OverviewMove(int column)
{
    if (overviewDragging_)
        ScrollTo(overviewBase_ - CursorWindowX + column);
}

void TEditSession::OverviewRelease(bool primary)
{
    if (primary)
        overviewDragging_ = false;
}

void TEditSession::PickPen(int panel)
{
    // at() throws for a panel outside the palette; a negative one turns into a huge index and
    // throws too.
    editor_.PenColor = Palette.at(std::size_t(panel)).Color;
}

void TEditSession::DrawPoint()
{
    PaintHover();
}

bool TEditSession::PaintHover()
{
    if (editor_.HasHoverCell() && !CellHoldsFontPixel(editor_.HoverX, editor_.HoverY))
        return false;  // a margin cell takes no paint
    // Painting without a press, as by DrawPoint, opens its own stroke here; it becomes a step at
    // the next EndStroke.
    if (!stroke_) {
        stroke_.emplace();
        strokeStartPos_ = editor_.CurPos;
    }
    // Announced only when the cell took a new colour.
    const bool changes = editor_.HasHoverCell()
        && editor_.WorkStrip.Pixel(editor_.CurPos + editor_.HoverX, editor_.HoverY) != editor_.PenColor;
    if (PaintHoverCell(editor_, &*stroke_) && changes) {
        unapplied_ = true;
        emit PixelsChanged(editor_.ActiveFontSet);
        return true;
    }
    return false;
}

void TEditSession::PointerPress()
{
    editor_.MouseDrawing = true;
    // Pushes a stroke still open from earlier painting, so that it does not merge with the new
    // one.
    EndStroke();
    stroke_.emplace();
    strokeStartPos_ = editor_.CurPos;
}

void TEditSession::PointerMove(int column, int row)
{
    if (!editor_.MouseDrawing) {
        SetHover(column, row);
        return;
    }
    // While drawing, a cell that takes the paint is announced once, as
    // changed pixels (a view redraws the hover cell with them); only a move
    // that paints nothing is announced as a hover change.
    const bool moved = editor_.HoverX != column || editor_.HoverY != row;
    editor_.HoverX = column;
    editor_.HoverY = row;
    // PaintHover stands first in the condition because it must run on every move, even within the
    // same cell.
    if (!PaintHover() && moved)
        emit HoverChanged();
}

void TEditSession::PointerClick()
{
    DrawPoint();
}

void TEditSession::PointerRelease()
{
    editor_.MouseDrawing = false;
    EndStroke();
}

void TEditSession::PointerLeave()
{
    // The stroke and MouseDrawing are left alone, so a drag that comes back into the box goes on
    // painting.
    SetHover(-1, -1);
}

void TEditSession::EndStroke()
{
    // A stroke that recorded nothing leaves no step, so a plain press and release does not make
    // the document modified.
    if (stroke_ && !stroke_->Empty())
        history_->push(new TStrokeStep(*this, std::move(*stroke_), editor_.ActiveFontSet, editor_.ItalicMode,
                                       strokeStartPos_, editor_.CurPos));
    stroke_.reset();
}

void TEditSession::Undo()
{
    if (editor_.MouseDrawing || !editing_)
        return;
    // Turns pending painting into a step first, so that this undo takes back that painting and not
    // the step before it.
    EndStroke();
    history_->undo();
}

void TEditSession::Redo()
{
    if (editor_.MouseDrawing || !editing_)
        return;
    // If this pushes a step, QUndoStack discards the undone ones, and the redo below then finds
    // nothing to do.
    EndStroke();
    history_->redo();
}
