/*
 * Shows one font set's glyph map as a table and turns the user's edits into calls on the session's
 * TGlyphMaps. The map stays the master copy: MapChanged runs FillTable, which writes the table
 * again from it. set_ names the set shown and is read by the handlers when they run; ShowSet
 * changes it when the session's view moves to another set. filling_ is true during a fill, so that
 * the table's own signals are not taken for edits or choices. Refused edits are reported in the
 * status line, failed loads and saves through the dialog seam.
 */
#include "GlyphMapWindow.h"

#include "DialogSeam.h"
#include "ToolWindowKeys.h"
#include "editor/EditSession.h"
#include "editor/EditorState.h"
#include "editor/GlyphMaps.h"
#include "editor/WorkStrip.h"
#include "fontdata/Errors.h"
#include "text/Detect.h"
#include "text/TextRender.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

const TFileDialogSettings kGlyphMapOpenDialog{QStringLiteral("GlyphMapOpenDialog"),
                                              QStringLiteral("Glyph map (*.fnt);;All files (*)"), QStringLiteral("fnt")};
const TFileDialogSettings kGlyphMapSaveDialog{QStringLiteral("GlyphMapSaveDialog"), QStringLiteral("Glyph map (*.fnt)"),
                                              QStringLiteral("fnt")};

// The row key (the glyph's id) is kept in the character cell.
constexpr int IdRole = Qt::UserRole;

// A character as the table shows it: itself, or U+XXXX for a space and
// other characters that show nothing.
QString CharText(char32_t id)
{
    const QString text = QString::fromUcs4(&id, 1);
    const QChar first = text.at(0);
    // A character above U+FFFF takes two QChars, and half a pair cannot be tested for printing, so
    // it is shown as itself. A space has the hex code 20, which is padded to U+0020.
    if (text.size() == 1 && (first.isSpace() || !first.isPrint()))
        return QStringLiteral("U+") + QString::number(uint(id), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return text;
}

// The character a cell's text names: exactly one character, or U+ and its
// code in hex.
std::optional<char32_t> ParseChar(const QString& text)
{
    // Reads back what CharText writes, in either case: u+0041 gives A. A space has to be typed
    // this way, because CellEdited trims the text and a bare space would arrive empty. "U+" with
    // nothing behind it fails in toUInt.
    if (text.startsWith(QStringLiteral("U+"), Qt::CaseInsensitive)) {
        bool ok = false;
        const uint code = text.mid(2).toUInt(&ok, 16);
        if (ok && IsScalarValue(code))
            return char32_t(code);
        return std::nullopt;
    }
    // Counted in code points, not QChars, so a surrogate pair is one character. A letter followed
    // by a separate combining mark counts as two and is refused; empty text is refused before
    // front() is read.
    const QList<uint> codes = text.toUcs4();
    if (codes.size() != 1 || !IsScalarValue(codes.front()))
        return std::nullopt;
    return char32_t(codes.front());
}

// The glyphs in strip order: by first column, then by character.
std::vector<TGlyph> GlyphsInStripOrder(const TGlyphMap& map)
{
    std::vector<TGlyph> glyphs;
    for (const auto& [id, glyph] : map.Glyphs())
        glyphs.push_back(glyph);
    // Only X is compared; the stable sort keeps glyphs that share a first column in the order in
    // which Glyphs() gives them.
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const TGlyph& a, const TGlyph& b) { return a.X < b.X; });
    return glyphs;
}

} // namespace

TGlyphMapWindow::TGlyphMapWindow(TEditSession& session, TDialogSeam& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Tool), session_(session), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("GlyphMapWindow"));
    CloseWithParent(this);

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("GlyphTable"));
    // The captions must keep the order of the column enum, which FillTable and CellEdited use to
    // tell the fields apart.
    table_->setHorizontalHeaderLabels({QStringLiteral("Character"), QStringLiteral("First column"),
                                       QStringLiteral("Width"), QStringLiteral("Advance")});
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto makeButton = [this](const char* name, const QString& caption, void (TGlyphMapWindow::*handler)()) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    QPushButton* addButton = makeButton("AddGlyphButton", QStringLiteral("Add"), &TGlyphMapWindow::AddGlyph);
    removeButton_ = makeButton("RemoveGlyphButton", QStringLiteral("Remove"), &TGlyphMapWindow::RemoveGlyph);
    QPushButton* detectButton = makeButton("DetectButton", QStringLiteral("Detect…"), &TGlyphMapWindow::Detect);
    QPushButton* loadButton = makeButton("LoadMapButton", QStringLiteral("Load…"), &TGlyphMapWindow::Load);
    saveButton_ = makeButton("SaveMapButton", QStringLiteral("Save"), &TGlyphMapWindow::Save);
    saveAsButton_ = makeButton("SaveMapAsButton", QStringLiteral("Save As…"), &TGlyphMapWindow::SaveAs);
    undoButton_ = new QPushButton(QStringLiteral("Undo"), this);
    undoButton_->setObjectName(QStringLiteral("UndoMapButton"));
    redoButton_ = new QPushButton(QStringLiteral("Redo"), this);
    redoButton_->setObjectName(QStringLiteral("RedoMapButton"));
    // set_ is read at each click, so the button acts on the set shown then, not the one shown when
    // the window was made.
    connect(undoButton_, &QPushButton::clicked, this, [this] { session_.GlyphMaps().History(set_)->undo(); });
    connect(redoButton_, &QPushButton::clicked, this, [this] { session_.GlyphMaps().History(set_)->redo(); });

    editWindowLabel_ = new QLabel(this);
    editWindowLabel_->setObjectName(QStringLiteral("EditWindowLabel"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("GlyphMapStatus"));
    status_->setWordWrap(true);

    auto* rows = new QHBoxLayout;
    for (QPushButton* b : {addButton, removeButton_, undoButton_, redoButton_})
        rows->addWidget(b);
    rows->addStretch();
    auto* files = new QHBoxLayout;
    for (QPushButton* b : {detectButton, loadButton, saveButton_, saveAsButton_})
        files->addWidget(b);
    files->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(table_);
    layout->addLayout(rows);
    layout->addWidget(editWindowLabel_);
    layout->addWidget(status_);
    resize(420, 480);

    // Undo and redo of the map while this window is active; the main
    // window's own keys stay the document's.
    auto* keys = new TToolWindowKeys(this);
    // The keys work even while the buttons are disabled; QUndoStack ignores an undo or redo it has
    // no step for.
    const auto undo = [this] { session_.GlyphMaps().History(set_)->undo(); };
    const auto redo = [this] { session_.GlyphMaps().History(set_)->redo(); };
    keys->Add(QKeySequence(Qt::CTRL | Qt::Key_Z), undo);
    keys->Add(QKeySequence(Qt::CTRL | Qt::Key_Y), redo);
    keys->Add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), redo);

    connect(table_, &QTableWidget::cellChanged, this, &TGlyphMapWindow::CellEdited);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &TGlyphMapWindow::RowChosen);

    TGlyphMaps& maps = session_.GlyphMaps();
    // Changes to another set's map need no work here: ShowSet reads that map afresh when its set
    // is shown.
    connect(&maps, &TGlyphMaps::MapChanged, this, [this](FontSet set) {
        if (set == set_)
            FillTable();
    });
    connect(&maps, &TGlyphMaps::ModifiedChanged, this, [this](FontSet set, bool) {
        if (set == set_)
            UpdateTitle();
    });
    // A step's map is put in before its stack moves: the buttons follow the
    // stack itself.
    // The stack is asked itself: it also clears as the session is torn
    // down, when the session can no longer be asked.
    for (FontSet set : AllFontSets) {
        QUndoStack* history = maps.History(set);
        // Each set's stack stays connected for good, and the test on set_ drops the signals of
        // those not shown.
        connect(history, &QUndoStack::indexChanged, this, [this, set, history] {
            if (set != set_)
                return;
            undoButton_->setEnabled(history->canUndo());
            redoButton_->setEnabled(history->canRedo());
        });
    }
    connect(&session_, &TEditSession::ViewChanged, this, [this](FontSet set, bool) {
        // A change of view within the same set, such as italic, leaves the map alone. Going
        // through ShowSet would also wipe the status text.
        if (set != set_)
            ShowSet(set);
        else
            UpdateEditWindowLabel();
    });
    connect(&session_, &TEditSession::PositionChanged, this, &TGlyphMapWindow::UpdateEditWindowLabel);

    // Must come after all widgets are made, since the fill uses the table, the buttons and both
    // labels.
    ShowSet(session_.ActiveFontSet());
}

void TGlyphMapWindow::ShowSet(FontSet set)
{
    // Set first, because the calls below read set_. The old status text spoke of the previous set,
    // so it is cleared.
    set_ = set;
    status_->clear();
    FillTable();
    UpdateTitle();
}

void TGlyphMapWindow::UpdateTitle()
{
    // Qt puts its modified mark in place of [*] while the window is flagged as modified, and shows
    // nothing there otherwise.
    setWindowTitle(QStringLiteral("Glyph Map — %1[*]").arg(QString::fromLatin1(FontSetLayout(set_).Name)));
    setWindowModified(session_.GlyphMaps().Modified(set_));
}

void TGlyphMapWindow::FillTable()
{
    // The items are reused and only their texts set: a fill may run from
    // inside the table's own change signal.
    filling_ = true;
    // A set may have no map: the table is then emptied, and Remove, Save and Save As are disabled
    // further down.
    const TGlyphMap* map = session_.GlyphMaps().Map(set_);
    const std::vector<TGlyph> glyphs = map ? GlyphsInStripOrder(*map) : std::vector<TGlyph>{};
    // Rows cut off here lose their items, and added rows have none until the loop makes them.
    // Shrinking can also change the selection, which is why RowChosen tests filling_ as well.
    table_->setRowCount(int(glyphs.size()));
    for (int row = 0; row < int(glyphs.size()); ++row) {
        const TGlyph& g = glyphs[std::size_t(row)];
        const QString texts[ColumnCount] = {CharText(g.Id), QString::number(g.X), QString::number(g.Width),
                                            QString::number(g.XAdvance)};
        for (int column = 0; column < ColumnCount; ++column) {
            QTableWidgetItem* item = table_->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                table_->setItem(row, column, item);
            }
            item->setText(texts[column]);
            // The key must be the id the map holds now. Once the user has typed over the
            // character, it is the only record of which glyph the row stands for.
            item->setData(IdRole, uint(g.Id));
        }
    }
    filling_ = false;

    QUndoStack* history = session_.GlyphMaps().History(set_);
    // Needed besides the indexChanged connections: on a change of set no stack moves, yet the
    // buttons must show the new set's history.
    undoButton_->setEnabled(history->canUndo());
    redoButton_->setEnabled(history->canRedo());
    removeButton_->setEnabled(map && map->GlyphCount() > 0);
    saveButton_->setEnabled(map != nullptr);
    saveAsButton_->setEnabled(map != nullptr);
    UpdateEditWindowLabel();
}

void TGlyphMapWindow::UpdateEditWindowLabel()
{
    // The glyphs with a column among the font columns the edit window shows
    // in its bottom row (upright in both views), left to right.
    QStringList characters;
    // CurPos belongs to the set being edited, so for any other set, or without a map, the list
    // stays empty.
    if (const TGlyphMap* map = session_.GlyphMaps().Map(set_); map && set_ == session_.ActiveFontSet()) {
        const int first = session_.CurPos() + FontSetLayout(set_).FirstEditable;
        const int last = first + EditColumns - 1;
        for (const TGlyph& g : GlyphsInStripOrder(*map))
            if (g.Width > 0 && g.X <= last && g.X + g.Width - 1 >= first)
                characters << CharText(g.Id);
    }
    editWindowLabel_->setText(QStringLiteral("Edit window: ") + characters.join(QLatin1Char(' ')));
}

void TGlyphMapWindow::Say(const QString& text)
{
    status_->setText(text);
}

std::optional<char32_t> TGlyphMapWindow::IdOfRow(int row) const
{
    const QTableWidgetItem* item = table_->item(row, CharColumn);
    if (!item)
        return std::nullopt;
    return char32_t(item->data(IdRole).toUInt());
}

void TGlyphMapWindow::CellEdited(int row, int column)
{
    // setText and setData in FillTable raise cellChanged too; without this test a fill would write
    // its own values back to the map.
    if (filling_)
        return;
    // This is still the old character, even when the character cell itself was edited, since only
    // the cell's text has changed.
    const std::optional<char32_t> id = IdOfRow(row);
    const TGlyphMap* map = session_.GlyphMaps().Map(set_);
    if (!id || !map || !map->Find(*id))
        return;
    // Work on a copy, so a refused value leaves the map's glyph as it was.
    TGlyph glyph = *map->Find(*id);
    const QString text = table_->item(row, column)->text().trimmed();
    QString refusal;
    if (column == CharColumn) {
        if (const auto c = ParseChar(text))
            glyph.Id = *c;
        else
            refusal = QStringLiteral("'%1' is not one character (or U+ and its code)").arg(text);
    } else {
        bool ok = false;
        // Text such as 3.5, an empty cell or a number too big for int clears ok and is refused.
        const int value = text.toInt(&ok);
        if (!ok)
            refusal = QStringLiteral("'%1' is not a whole number").arg(text);
        else if (column == XColumn)
            glyph.X = value;
        else if (column == WidthColumn)
            glyph.Width = value;
        else
            glyph.XAdvance = value;
    }
    if (refusal.isEmpty()) {
        try {
            // The last argument names the glyph being edited. When A is retyped as B, glyph.Id is
            // B while *id is still A.
            session_.GlyphMaps().SetGlyph(set_, glyph, *id);
            Say({});
            return;
        } catch (const EEditorError& e) {
            refusal = QString::fromStdString(e.what());
        }
    }
    Say(refusal);
    FillTable();  // the cell shows the map's value again
}

void TGlyphMapWindow::RowChosen()
{
    // ScrollTo moves the strip of the set being edited, so a row of another set must not reach it.
    if (filling_ || set_ != session_.ActiveFontSet())
        return;
    const QList<QTableWidgetItem*> chosen = table_->selectedItems();
    if (chosen.isEmpty())
        return;
    // Whole rows are selected, one at a time, so any chosen item gives the row.
    const std::optional<char32_t> id = IdOfRow(chosen.front()->row());
    const TGlyphMap* map = session_.GlyphMaps().Map(set_);
    const TGlyph* glyph = id && map ? map->Find(*id) : nullptr;
    if (!glyph)
        return;
    // Row 6 is unsheared in both views: its strip column is the glyph's.
    const int column = StripColumnOf(set_, session_.ItalicMode(), glyph->X, FontHeight - 1);
    // A negative column is not passed on; the edit window then stays where it is.
    if (column >= 0)
        session_.ScrollTo(column);
}

void TGlyphMapWindow::AddGlyph()
{
    // A new empty glyph for the first character from '!' up that the map
    // lacks, at the first editable column; its cells are then edited.
    const TGlyphMap* map = session_.GlyphMaps().Map(set_);
    char32_t id = U'!';
    // With '!' and '"' already in the map, id stops at '#'. Without a map the loop does not run
    // and '!' is used.
    while (map && map->Contains(id))
        ++id;
    try {
        session_.GlyphMaps().SetGlyph(set_, TGlyph{id, FontSetLayout(set_).FirstEditable, 0, DefaultSpaceAdvance, 0});
        Say({});
    } catch (const EEditorError& e) {
        Say(QString::fromStdString(e.what()));
    }
    // Relies on the table having been refilled through MapChanged by now. findItems looks in all
    // columns: a new glyph '1' also matches each cell holding the number 1, hence the column test.
    const QList<QTableWidgetItem*> found = table_->findItems(CharText(id), Qt::MatchExactly);
    for (QTableWidgetItem* item : found)
        if (item->column() == CharColumn) {
            // Making the cell current also selects its row, so RowChosen moves the edit window to
            // the new glyph.
            table_->setCurrentItem(item);
            break;
        }
}

void TGlyphMapWindow::RemoveGlyph()
{
    // currentRow is -1 when no cell is current; nothing is removed then.
    const int row = table_->currentRow();
    if (const auto id = row >= 0 ? IdOfRow(row) : std::nullopt)
        session_.GlyphMaps().RemoveGlyph(set_, *id);
}

void TGlyphMapWindow::Detect()
{
    const std::optional<TDetectRequest> request = dialogs_.RunDetectDialog(this, set_);
    if (!request)
        return;
    const std::optional<std::u32string> characters = DecodeUtf8(request->Characters.toStdString());
    try {
        if (!characters)
            throw EInputError("The characters are not valid text");
        TDetectOptions options = request->Options;
        // The result replaces the whole map, so the present map's line height is handed to the
        // detection. Without a map the request's own value stays.
        if (const TGlyphMap* map = session_.GlyphMaps().Map(set_))
            options.LineHeight = map->LineHeight();
        const TDetectResult result = DetectGlyphMap(session_.CurrentPixels(set_), set_, *characters, options);
        // Also reached on a mismatch: the map is put in and the status line reports the
        // difference. If detection throws, the old map stays. With 16 found and 10 given and no
        // mismatch, the text says 10.
        session_.GlyphMaps().SetMap(set_, result.Map);
        // By cells, Found counts the cells; the characters given take the
        // first of them.
        Say(result.Mismatch ? QString::fromStdString(MismatchText(result))
                            : QStringLiteral("%1 glyphs mapped.").arg(std::min(result.Found, result.Given)));
    } catch (const EEditorError& e) {
        Say(QString::fromStdString(e.what()));
    }
}

void TGlyphMapWindow::Load()
{
    const std::optional<QString> file = dialogs_.RunOpenDialog(this, kGlyphMapOpenDialog);
    if (!file)
        return;
    try {
        // The file is read completely before SetMap is called, so one that cannot be read leaves
        // the present map in place.
        session_.GlyphMaps().SetMap(set_, ReadGlyphMap(*file));
        Say({});
    } catch (const EEditorError& e) {
        dialogs_.ShowError(this, QString::fromStdString(e.what()));
    }
}

void TGlyphMapWindow::SaveTo(const QString& path)
{
    try {
        // Shared by Save and Save As. The set's current pixels go along with the map, and success
        // is reported only after Save has returned without throwing.
        session_.GlyphMaps().Save(set_, session_.CurrentPixels(set_), path);
        Say(QStringLiteral("Saved %1.").arg(path));
    } catch (const EEditorError& e) {
        dialogs_.ShowError(this, QString::fromStdString(e.what()));
    }
}

void TGlyphMapWindow::Save()
{
    // The default path is derived from the ROM's, so without a ROM there is nowhere to save.
    if (session_.RomPath().isEmpty())
        return;
    SaveTo(DefaultGlyphMapPath(session_.RomPath(), set_));
}

void TGlyphMapWindow::SaveAs()
{
    // A cancelled dialog gives no file, and neither the map nor the status line changes.
    if (const std::optional<QString> file = dialogs_.RunSaveDialog(this, kGlyphMapSaveDialog))
        SaveTo(*file);
}
