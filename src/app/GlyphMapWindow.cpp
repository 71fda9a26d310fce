#include "GlyphMapWindow.h"

#include "DialogSeam.h"
#include "ToolWindowKeys.h"
#include "editor/Document.h"
#include "editor/EditorState.h"
#include "editor/WorkStrip.h"
#include "fontdata/Errors.h"
#include "text/Detect.h"
#include "text/GlyphEdit.h"
#include "text/TextRender.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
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

// The row key (the glyph's id) is kept in the character cell; a kerning
// row's (its pair) in every cell of the row.
constexpr int IdRole = Qt::UserRole;
constexpr int SecondIdRole = Qt::UserRole + 1;

// Where the Detect dialog's characters of the set are remembered.
QString DetectCharactersKey(FontSet set)
{
    return QStringLiteral("GlyphMap/DetectCharacters/%1").arg(QString::fromLatin1(FontSetLayout(set).Name));
}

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

TGlyphMapWindow::TGlyphMapWindow(TDocument& document, TDialogSeam& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Tool), doc_(document), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("GlyphMapWindow"));
    CloseWithParent(this);

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("GlyphTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Character"), QStringLiteral("First column"),
                                       QStringLiteral("Width"), QStringLiteral("Advance")});
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Tab and Shift+Tab leave the table for the next control; the arrow keys
    // move between cells.
    table_->setTabKeyNavigation(false);

    kerningTable_ = new QTableWidget(0, KerningColumnCount, this);
    kerningTable_->setObjectName(QStringLiteral("KerningTable"));
    kerningTable_->setHorizontalHeaderLabels({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Amount")});
    kerningTable_->verticalHeader()->setVisible(false);
    kerningTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    kerningTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    kerningTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    kerningTable_->setTabKeyNavigation(false);
    kerningLabel_ = new QLabel(QStringLiteral("&Kerning: the pen's move in pixels between two characters"), this);
    kerningLabel_->setObjectName(QStringLiteral("KerningLabel"));
    kerningLabel_->setBuddy(kerningTable_);

    auto makeButton = [this](const char* name, const QString& caption, void (TGlyphMapWindow::*handler)()) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    addButton_ = makeButton("AddGlyphButton", QStringLiteral("&Add"), &TGlyphMapWindow::AddGlyph);
    removeButton_ = makeButton("RemoveGlyphButton", QStringLiteral("&Remove"), &TGlyphMapWindow::RemoveGlyph);
    detectButton_ = makeButton("DetectButton", QStringLiteral("&Detect…"), &TGlyphMapWindow::Detect);
    loadButton_ = makeButton("LoadMapButton", QStringLiteral("&Load…"), &TGlyphMapWindow::Load);
    saveAsButton_ = makeButton("SaveMapAsButton", QStringLiteral("Save A&s…"), &TGlyphMapWindow::SaveAs);
    addKerningButton_ = makeButton("AddKerningButton", QStringLiteral("Add &Pair"), &TGlyphMapWindow::AddKerning);
    removeKerningButton_ = makeButton("RemoveKerningButton", QStringLiteral("Remo&ve Pair"), &TGlyphMapWindow::RemoveKerning);
    // The document's one history: these undo and redo any step, as the main
    // window's Edit menu does (whose keys work here too).
    undoButton_ = new QPushButton(QStringLiteral("&Undo"), this);
    undoButton_->setObjectName(QStringLiteral("UndoMapButton"));
    undoButton_->setAutoDefault(false);
    redoButton_ = new QPushButton(QStringLiteral("R&edo"), this);
    redoButton_->setObjectName(QStringLiteral("RedoMapButton"));
    redoButton_->setAutoDefault(false);
    connect(undoButton_, &QPushButton::clicked, this, [this] { doc_.Undo(); });
    connect(redoButton_, &QPushButton::clicked, this, [this] { doc_.Redo(); });

    editWindowLabel_ = new QLabel(this);
    editWindowLabel_->setObjectName(QStringLiteral("EditWindowLabel"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("GlyphMapStatus"));
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for three lines whether or not there is a status, so that the
    // buttons never move when one shows.
    status_->setFixedHeight(status_->fontMetrics().lineSpacing() * 3 + 4);

    auto* rows = new QHBoxLayout;
    for (QPushButton* b : {addButton_, removeButton_, undoButton_, redoButton_})
        rows->addWidget(b);
    rows->addStretch();
    auto* files = new QHBoxLayout;
    for (QPushButton* b : {detectButton_, loadButton_, saveAsButton_})
        files->addWidget(b);
    files->addStretch();
    auto* pairs = new QHBoxLayout;
    for (QPushButton* b : {addKerningButton_, removeKerningButton_})
        pairs->addWidget(b);
    pairs->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(table_, 3);
    layout->addLayout(rows);
    layout->addWidget(editWindowLabel_);
    layout->addWidget(kerningLabel_);
    layout->addWidget(kerningTable_, 1);
    layout->addLayout(pairs);
    layout->addWidget(status_);
    resize(420, 640);
    // Escape closes the window (a cell being edited takes it first).
    (new TToolWindowKeys(this))->Add(QKeySequence(Qt::Key_Escape), [this] { close(); }, true);

    // Tab: the glyph rows and their buttons, then the kerning pairs and theirs.
    QWidget::setTabOrder(redoButton_, kerningTable_);
    QWidget::setTabOrder(kerningTable_, addKerningButton_);
    QWidget::setTabOrder(addKerningButton_, removeKerningButton_);

    connect(table_, &QTableWidget::cellChanged, this, &TGlyphMapWindow::CellEdited);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &TGlyphMapWindow::RowChosen);
    connect(kerningTable_, &QTableWidget::cellChanged, this, &TGlyphMapWindow::KerningEdited);

    connect(&doc_, &TDocument::MapChanged, this, [this](FontSet set) {
        if (set == set_)
            FillTable();
    });
    connect(&doc_, &TDocument::ModifiedChanged, this, &TGlyphMapWindow::UpdateTitle);
    // The buttons follow the stack itself: it also clears as the document is
    // torn down, when the document can no longer be asked.
    QUndoStack* history = doc_.History();
    connect(history, &QUndoStack::indexChanged, this, [this, history] {
        undoButton_->setEnabled(history->canUndo() && isEnabled());
        redoButton_->setEnabled(history->canRedo() && isEnabled());
        // What the last action said is about a document that an undo or redo
        // has changed since.
        if (!said_.isEmpty() && !filling_) {
            said_.clear();
            ShowStatus();
        }
    });
    connect(&doc_, &TDocument::ViewChanged, this, [this](FontSet set, bool) {
        if (set != set_)
            ShowSet(set);
        else
            UpdateEditWindowLabel();
    });
    connect(&doc_, &TDocument::PositionChanged, this, &TGlyphMapWindow::UpdateEditWindowLabel);
    // Close ROM empties the window and greys it out; an open fills it anew.
    connect(&doc_, &TDocument::EditingChanged, this, [this] {
        said_.clear();
        ShowSet(doc_.ActiveFontSet());
    });

    ShowSet(doc_.ActiveFontSet());
}

void TGlyphMapWindow::ShowSet(FontSet set)
{
    set_ = set;
    said_.clear();
    FillTable();
    UpdateTitle();
}

void TGlyphMapWindow::UpdateTitle()
{
    setWindowTitle(QStringLiteral("Glyph Map — %1[*]").arg(QString::fromLatin1(FontSetLayout(set_).Name)));
    setWindowModified(doc_.Editing() && doc_.Modified());
}

void TGlyphMapWindow::UpdateEnabled()
{
    const bool editing = doc_.Editing();
    const TGlyphMap* map = editing ? doc_.Map(set_) : nullptr;
    table_->setEnabled(editing);
    addButton_->setEnabled(editing);
    detectButton_->setEnabled(editing);
    loadButton_->setEnabled(editing);
    removeButton_->setEnabled(map && map->GlyphCount() > 0);
    kerningTable_->setEnabled(editing);
    addKerningButton_->setEnabled(editing);
    removeKerningButton_->setEnabled(map && !map->Kernings().empty());
    saveAsButton_->setEnabled(map != nullptr);
    undoButton_->setEnabled(editing && doc_.History()->canUndo());
    redoButton_->setEnabled(editing && doc_.History()->canRedo());
    editWindowLabel_->setEnabled(editing);
}

void TGlyphMapWindow::FillTable()
{
    // The items are reused and only their texts set: a fill may run from
    // inside the table's own change signal.
    filling_ = true;
    const TGlyphMap* map = doc_.Editing() ? doc_.Map(set_) : nullptr;
    const std::vector<TGlyph> glyphs = map ? GlyphsInStripOrder(*map) : std::vector<TGlyph>{};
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
            item->setData(IdRole, uint(g.Id));
        }
    }
    filling_ = false;
    FillKerningTable();
    UpdateEnabled();
    UpdateEditWindowLabel();
    ShowStatus();
}

void TGlyphMapWindow::FillKerningTable()
{
    // As the glyph table: the items are reused, in pair order.
    const QScopedValueRollback filling(filling_, true);
    const TGlyphMap* map = doc_.Editing() ? doc_.Map(set_) : nullptr;
    const int count = map ? int(map->Kernings().size()) : 0;
    kerningTable_->setRowCount(count);
    if (!map)
        return;
    int row = 0;
    for (const auto& [pair, amount] : map->Kernings()) {
        const QString texts[KerningColumnCount] = {CharText(pair.first), CharText(pair.second), QString::number(amount)};
        for (int column = 0; column < KerningColumnCount; ++column) {
            QTableWidgetItem* item = kerningTable_->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                kerningTable_->setItem(row, column, item);
            }
            item->setText(texts[column]);
            item->setData(IdRole, uint(pair.first));
            item->setData(SecondIdRole, uint(pair.second));
        }
        ++row;
    }
}

void TGlyphMapWindow::UpdateEditWindowLabel()
{
    // The glyphs with a column among the font columns the edit window shows
    // in its bottom row (upright in both views), left to right.
    QStringList characters;
    const TGlyphMap* map = doc_.Editing() ? doc_.Map(set_) : nullptr;
    if (map && set_ == doc_.ActiveFontSet()) {
        const int first = doc_.CurPos() + FontSetLayout(set_).FirstEditable;
        const int last = first + EditColumns - 1;
        for (const TGlyph& g : GlyphsInStripOrder(*map))
            if (g.Width > 0 && g.X <= last && g.X + g.Width - 1 >= first)
                characters << CharText(g.Id);
    }
    editWindowLabel_->setText(QStringLiteral("Edit window: ") + characters.join(QLatin1Char(' ')));
}

void TGlyphMapWindow::Say(const QString& text)
{
    said_ = text;
    ShowStatus();
}

void TGlyphMapWindow::ShowStatus()
{
    QString text = said_;
    if (text.isEmpty() && doc_.Editing() && !doc_.Map(set_))
        if (const auto& unread = doc_.UnreadMap(set_))
            text = QStringLiteral("The map beside the ROM could not be read and is not used; Save ROM leaves it as it "
                                  "is unless you make a map here. %1")
                       .arg(unread->Reason);
    status_->setText(text);
}

std::optional<char32_t> TGlyphMapWindow::IdOfRow(int row) const
{
    const QTableWidgetItem* item = table_->item(row, CharColumn);
    if (!item)
        return std::nullopt;
    return char32_t(item->data(IdRole).toUInt());
}

void TGlyphMapWindow::SelectGlyph(char32_t id, int column)
{
    for (int row = 0; row < table_->rowCount(); ++row)
        if (IdOfRow(row) == id) {
            const QScopedValueRollback selecting(selecting_, true);
            table_->setCurrentCell(row, column);
            return;
        }
}

void TGlyphMapWindow::CellEdited(int row, int column)
{
    if (filling_)
        return;
    const std::optional<char32_t> id = IdOfRow(row);
    const TGlyphMap* map = doc_.Map(set_);
    if (!id || !map || !map->Find(*id))
        return;
    TGlyph glyph = *map->Find(*id);
    const QString text = table_->item(row, column)->text().trimmed();
    QString refusal;
    if (column == CharColumn) {
        if (const auto c = ParseTypedCharacter(text))
            glyph.Id = *c;
        else
            refusal = QStringLiteral("'%1' is not one character (or U+ and its code)").arg(text);
    } else {
        bool ok = false;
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
            doc_.SetGlyph(set_, glyph, *id);
            Say({});
            // The table is sorted again; the glyph edited stays the current
            // one, in the column edited, so that the next keys go to it.
            SelectGlyph(glyph.Id, column);
            return;
        } catch (const EEditorError& e) {
            refusal = QString::fromStdString(e.what());
        }
    }
    FillTable();  // the cell shows the map's value again
    Say(refusal);
    SelectGlyph(*id, column);
}

void TGlyphMapWindow::RowChosen()
{
    if (filling_ || selecting_ || set_ != doc_.ActiveFontSet())
        return;
    const QList<QTableWidgetItem*> chosen = table_->selectedItems();
    if (chosen.isEmpty())
        return;
    const std::optional<char32_t> id = IdOfRow(chosen.front()->row());
    const TGlyphMap* map = doc_.Map(set_);
    const TGlyph* glyph = id && map ? map->Find(*id) : nullptr;
    if (!glyph)
        return;
    // Row 6 is unsheared in both views: its strip column is the glyph's.
    const int column = StripColumnOf(set_, doc_.ItalicMode(), glyph->X, FontHeight - 1);
    if (column >= 0)
        doc_.ScrollTo(column);
}

void TGlyphMapWindow::AddGlyph()
{
    // A new empty glyph for the first character from '!' up that the map
    // lacks, at the first editable column; its cells are then edited.
    const TGlyphMap* map = doc_.Map(set_);
    char32_t id = U'!';
    while (map && map->Contains(id))
        ++id;
    try {
        doc_.SetGlyph(set_, TGlyph{id, FontSetLayout(set_).FirstEditable, 0, DefaultSpaceAdvance, 0});
        Say({});
    } catch (const EEditorError& e) {
        Say(QString::fromStdString(e.what()));
    }
    SelectGlyph(id, CharColumn);
}

void TGlyphMapWindow::RemoveGlyph()
{
    const int row = table_->currentRow();
    if (const auto id = row >= 0 ? IdOfRow(row) : std::nullopt)
        doc_.RemoveGlyph(set_, *id);
}

void TGlyphMapWindow::Detect()
{
    // The dialog starts with the characters typed last time for this set
    // (a translator's list is long), and on a map that has glyphs, with only
    // the columns not yet mapped.
    QSettings settings;
    TDetectRequest initial;
    initial.Characters = settings.value(DetectCharactersKey(set_)).toString();
    const TGlyphMap* current = doc_.Map(set_);
    initial.OnlyUnmapped = current && current->GlyphCount() > 0;
    const std::optional<TDetectRequest> request = dialogs_.RunDetectDialog(this, set_, initial);
    if (!request)
        return;
    settings.setValue(DetectCharactersKey(set_), request->Characters);
    const std::u32string characters = request->Characters.toStdU32String();
    try {
        if (request->OnlyUnmapped) {
            const TDetectUnmappedResult result = doc_.DetectUnmappedGlyphs(set_, characters, request->Options);
            const int added = int(result.Added.size());
            QString text = result.Mismatch ? QString::fromStdString(MismatchText(result))
                                           : QStringLiteral("%1 %2 added.").arg(added).arg(added == 1 ? "glyph" : "glyphs");
            if (!result.AlreadyMapped.empty()) {
                QStringList names;
                for (const char32_t c : result.AlreadyMapped)
                    names << CharText(c);
                text += QStringLiteral(" In the map already, left out: %1.").arg(names.join(QLatin1Char(' ')));
            }
            Say(text);
            return;
        }
        const TDetectResult result = doc_.DetectGlyphs(set_, characters, request->Options);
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
        doc_.LoadMap(set_, *file);
        Say({});
    } catch (const EEditorError& e) {
        dialogs_.ShowError(this, QString::fromStdString(e.what()));
    }
}

void TGlyphMapWindow::SaveAs()
{
    const std::optional<QString> file = dialogs_.RunSaveDialog(this, kGlyphMapSaveDialog);
    if (!file)
        return;
    try {
        doc_.SaveMapCopy(set_, *file);
        Say(QStringLiteral("Saved a copy as %1.").arg(*file));
    } catch (const EEditorError& e) {
        dialogs_.ShowError(this, QString::fromStdString(e.what()));
    }
}

std::optional<std::pair<char32_t, char32_t>> TGlyphMapWindow::PairOfRow(int row) const
{
    const QTableWidgetItem* item = kerningTable_->item(row, FirstColumn);
    if (!item)
        return std::nullopt;
    return std::pair{char32_t(item->data(IdRole).toUInt()), char32_t(item->data(SecondIdRole).toUInt())};
}

void TGlyphMapWindow::SelectPair(char32_t first, char32_t second, int column)
{
    for (int row = 0; row < kerningTable_->rowCount(); ++row)
        if (PairOfRow(row) == std::pair{first, second}) {
            kerningTable_->setCurrentCell(row, column);
            return;
        }
}

void TGlyphMapWindow::KerningEdited(int row, int column)
{
    if (filling_)
        return;
    const auto pair = PairOfRow(row);
    if (!pair)
        return;
    auto [first, second] = *pair;
    int amount = doc_.Map(set_) ? doc_.Map(set_)->Kerning(first, second) : 0;
    const QString text = kerningTable_->item(row, column)->text().trimmed();
    QString refusal;
    if (column == AmountColumn) {
        bool ok = false;
        amount = text.toInt(&ok);
        if (!ok)
            refusal = QStringLiteral("'%1' is not a whole number").arg(text);
    } else if (const auto c = ParseTypedCharacter(text)) {
        (column == FirstColumn ? first : second) = *c;
    } else {
        refusal = QStringLiteral("'%1' is not one character (or U+ and its code)").arg(text);
    }
    if (refusal.isEmpty()) {
        try {
            doc_.SetKerningPair(set_, first, second, amount, *pair);
            Say({});
            SelectPair(first, second, column);
            return;
        } catch (const EEditorError& e) {
            refusal = QString::fromStdString(e.what());
        }
    }
    FillKerningTable();  // the cell shows the map's value again
    Say(refusal);
    SelectPair(pair->first, pair->second, column);
}

void TGlyphMapWindow::AddKerning()
{
    // A new pair of -1 for the first two characters of the map (in id
    // order, then the printable ASCII ones it lacks) that have none yet;
    // its cells are then edited.
    const TGlyphMap* map = doc_.Map(set_);
    std::vector<char32_t> ids;
    if (map)
        for (const auto& [id, glyph] : map->Glyphs())
            ids.push_back(id);
    for (char32_t c = U'!'; c <= U'~'; ++c)
        if (!map || !map->Contains(c))
            ids.push_back(c);
    std::optional<std::pair<char32_t, char32_t>> free;
    for (std::size_t i = 0; i < ids.size() && !free; ++i)
        for (std::size_t j = 0; j < ids.size() && !free; ++j)
            if (!map || map->Kerning(ids[i], ids[j]) == 0)
                free = std::pair{ids[i], ids[j]};
    if (!free)
        return;
    try {
        doc_.SetKerningPair(set_, free->first, free->second, -1);
        Say({});
    } catch (const EEditorError& e) {
        Say(QString::fromStdString(e.what()));
    }
    SelectPair(free->first, free->second, FirstColumn);
}

void TGlyphMapWindow::RemoveKerning()
{
    const int row = kerningTable_->currentRow();
    if (const auto pair = row >= 0 ? PairOfRow(row) : std::nullopt)
        doc_.RemoveKerningPair(set_, pair->first, pair->second);
}
