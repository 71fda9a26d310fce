#include "MainUnit.h"


#include "Artwork.h"
#include "ColorPanel.h"
#include "GlyphMapWindow.h"
#include "TextPreviewWindow.h"
#include "editor/GlyphMarks.h"
#include "text/GlyphEdit.h"
#include "text/GlyphMap.h"
#include "PaintBox32.h"
#include "PictureLabel.h"
#include "RecoveryOffer.h"
#include "Unit1.h"
#include "editor/Views.h"
#include "editor/WorkStrip.h"
#include "exchange/Exchange.h"
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QUndoStack>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

const TFileDialogSettings kOpenDialog1{QStringLiteral("OpenDialog1"), {}, {}};
const TFileDialogSettings kSaveDialog1{QStringLiteral("SaveDialog1"), {}, {}};
// Besides the BMP the export writes, one filter for every picture type the
// import reads; "BitMap" stays the first, chosen one.
const TFileDialogSettings kOpenDialog2{
    QStringLiteral("OpenDialog2"),
    QStringLiteral("BitMap (*.bmp);;PNG (*.png);;GIF (*.gif);;TIFF (*.tif *.tiff);;ICO (*.ico);;JPEG (*.jpg *.jpeg);;"
                   "All pictures (*.bmp *.png *.gif *.tif *.tiff *.ico *.jpg *.jpeg)"),
    QStringLiteral("bmp")};
const TFileDialogSettings kSaveDialog2{QStringLiteral("SaveDialog2"), QStringLiteral("BitMap (*.bmp)"), QStringLiteral("bmp")};
// The save dialog's name filters for a patch, BPS first, and the format a
// chosen filter names (BPS for any other text). Functions, not
// namespace-scope objects: the dialog settings below are built from them
// during static initialisation.
QString BpsFilter() { return QStringLiteral("BPS patch (*.bps)"); }
QString IpsFilter() { return QStringLiteral("IPS patch (*.ips)"); }
QString PatchFilters() { return BpsFilter() + QStringLiteral(";;") + IpsFilter(); }
TPatchFormat PatchFormatOfFilter(const QString& filter)
{
    return filter == IpsFilter() ? TPatchFormat::Ips : TPatchFormat::Bps;
}
// The file a patch goes to and its format: the name's own suffix (.bps,
// .ips) names the format; a name without a suffix gets the chosen filter's.
QString PatchTarget(const QString& file, const QString& filter, TPatchFormat& format)
{
    format = PatchFormatOfFilter(filter);
    if (const auto named = PatchFormatOfName(file)) {
        format = *named;
        return file;
    }
    if (QFileInfo(file).suffix().isEmpty())
        return file + (format == TPatchFormat::Bps ? QStringLiteral(".bps") : QStringLiteral(".ips"));
    return file;
}
// No default suffix: PatchTarget adds the chosen filter's.
const TFileDialogSettings kSavePatchDialog{QStringLiteral("SavePatchDialog"), PatchFilters(), {}};
// The clean ROM a patch is made against: any file, as Open ROM.
const TFileDialogSettings kCleanRomDialog{QStringLiteral("CleanRomDialog"), {}, {}};

// The question before unsaved changes to the document would be lost.
QString UnsavedDocumentText()
{
    return QStringLiteral("The fonts or glyph maps have changes that are not saved.");
}

// Columns that Page Up / Page Down and Ctrl+Left / Ctrl+Right move.
constexpr int FastStep = 10;

// The font-set selector. A choice from its list, a step with its keys, or
// Enter on a set's name in its field, hands the keyboard back to the edit
// box (Chosen), where the digits pick colours; a turn of the wheel keeps it
// here, so that the next turn can follow.
class TFontSetSelector : public QComboBox {
public:
    explicit TFontSetSelector(QWidget* parent) : QComboBox(parent)
    {
        connect(this, &QComboBox::activated, this, [this] {
            if (!stepping_ && Chosen)
                Chosen();
        });
    }
    std::function<void()> Chosen;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const QScopedValueRollback stepping(stepping_, true);
        QComboBox::wheelEvent(event);
    }

private:
    bool stepping_ = false;
};
template <class T>
T* Place(T* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// The strip's scroll bar. Qt's scroll bar inverts its controls for the
// wheel's sake, which turns Left and Right the wrong way round; here Left
// moves one column left and Right one column right. Page Up and Page Down
// ask for ten columns (the bar's own page step stays one column). It shows
// a focus frame while it has the focus, which Qt's bar does not.
class TStripScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    std::function<void(int columns)> FastMove;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && plain) {
            triggerAction(key == Qt::Key_Left ? SliderSingleStepSub : SliderSingleStepAdd);
            event->accept();
            return;
        }
        if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && plain && FastMove) {
            FastMove(key == Qt::Key_PageUp ? -FastStep : FastStep);
            event->accept();
            return;
        }
        QScrollBar::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        if (!hasFocus())
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QScrollBar::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QScrollBar::focusOutEvent(event);
        update();
    }
};

} // namespace

TMainForm::TMainForm(std::unique_ptr<TDialogSeam> dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>()),
      doc_(new TDocument(this)), tool_(new TEditBoxTool(*doc_, this))
{
    setObjectName(QStringLiteral("MainForm"));
    // The mark shows while the document differs from what was last opened
    // or saved; message boxes keep the plain title.
    UpdateTitle();
    setFont(EditorFont());
    BuildMenu();
    BuildControls();
    FormCreate();
    ConnectSession();
    recovery_ = new TRecoveryOffer(*this);

    // The window cannot be resized: the client area is fixed at 517 x 473.
    adjustSize();
    setFixedSize(sizeHint());
    BuildShortcuts();
}

void TMainForm::ConnectSession()
{
    TDocument* doc = doc_;
    // Both views show the strip of the set being edited at the edit
    // window's position; the edit box also shows the pen in the hover cell.
    const auto redrawBoth = [this] {
        MakeCursor();
        MakeEditBox();
    };
    connect(doc, &TDocument::PixelsChanged, this, [this, redrawBoth](FontSet set) {
        if (set == doc_->ActiveFontSet())
            redrawBoth();
    });
    connect(doc, &TDocument::ViewChanged, this, [this, redrawBoth](FontSet set, bool italic) {
        SetFontSetSelector(set);
        CheckBox1->setChecked(italic);
        Italic1->setChecked(italic);
        (set == FontSet::Main ? MainSet1 : YellowSet1)->setChecked(true);
        redrawBoth();
    });
    connect(doc, &TDocument::PositionChanged, this, [this, redrawBoth](int curPos, int curPosMax) {
        SetScrollRange(curPos, curPosMax);
        redrawBoth();
    });
    connect(tool_, &TEditBoxTool::HoverChanged, this, &TMainForm::MakeEditBox);
    connect(tool_, &TEditBoxTool::CursorChanged, this, [this] {
        if (EditPaintBox->hasFocus()) {
            ShowCursorPosition({tool_->CursorX(), tool_->CursorY()});
            keyboardPointing_ = true;
        }
        MakeEditBox();
        UpdateColumnLabel();
    });
    // The column label follows the pointed cell and what it shows.
    connect(tool_, &TEditBoxTool::HoverChanged, this, &TMainForm::UpdateColumnLabel);
    connect(doc, &TDocument::PositionChanged, this, &TMainForm::UpdateColumnLabel);
    connect(doc, &TDocument::ViewChanged, this, &TMainForm::UpdateColumnLabel);
    connect(doc, &TDocument::MapChanged, this, &TMainForm::UpdateColumnLabel);
    connect(doc, &TDocument::EditingChanged, this, &TMainForm::UpdateColumnLabel);
    connect(doc, &TDocument::EditingChanged, this, &TMainForm::SetEditingState);
    connect(doc, &TDocument::ModifiedChanged, this, &QWidget::setWindowModified);
    connect(doc, &TDocument::FileChanged, this, &TMainForm::UpdateTitle);
    // The edit box marks the glyphs of the set's map.
    connect(doc, &TDocument::MapChanged, this, [this](FontSet set) {
        if (set == doc_->ActiveFontSet() && doc_->Editing())
            MakeEditBox();
    });
    // The Edit menu names the step that Undo and Redo would take, and greys
    // them out when there is none.
    QUndoStack* history = doc->History();
    const auto showHistory = [this, history] {
        Undo1->setEnabled(history->canUndo());
        Redo1->setEnabled(history->canRedo());
        Undo1->setText(history->canUndo() ? QStringLiteral("&Undo %1").arg(history->undoText()) : QStringLiteral("&Undo"));
        Redo1->setText(history->canRedo() ? QStringLiteral("&Redo %1").arg(history->redoText()) : QStringLiteral("&Redo"));
    };
    connect(history, &QUndoStack::indexChanged, this, showHistory);
    connect(history, &QUndoStack::cleanChanged, this, showHistory);
    connect(history, &QUndoStack::undoTextChanged, this, showHistory);
    connect(history, &QUndoStack::redoTextChanged, this, showHistory);
    showHistory();
}

void TMainForm::BuildShortcuts()
{
    // Window-wide keys with no menu entry: the menu stays as it is.
    auto addKeys = [this](const char* name, const QList<QKeySequence>& keys, auto handler) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    // Undo, redo and the clipboard keys are the Edit menu's entries. The
    // selector's text field takes those keys and these for itself while it
    // has the focus (its own undo, copy, paste and word moves).
    addKeys("FastLeftKeys", {QKeySequence(Qt::CTRL | Qt::Key_Left)}, [this] { doc_->ScrollBy(-FastStep); });
    addKeys("FastRightKeys", {QKeySequence(Qt::CTRL | Qt::Key_Right)}, [this] { doc_->ScrollBy(FastStep); });
}

void TMainForm::CopyToClipboard(bool wholeStrip)
{
    if (!doc_->Editing())
        return;  // the keys work in the editing state only
    PutOnClipboard(wholeStrip ? doc_->CopyStrip() : doc_->CopyEditWindow());
}

void TMainForm::PutOnClipboard(const TBitmap32& picture)
{
    // Other programs get it as a picture (image/png and the rest of Qt's
    // image types on X11).
    auto* data = new QMimeData;
    data->setImageData(ToQImage(picture));
    QGuiApplication::clipboard()->setMimeData(data);
}

namespace {
QImage ClipboardImage()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
}
} // namespace

void TMainForm::PasteFromClipboard()
{
    SayPasteOutcome(doc_->PasteImage(ClipboardImage()));
}

void TMainForm::SayPasteOutcome(TDocument::TPasteOutcome outcome)
{
    switch (outcome) {
    case TDocument::TPasteOutcome::NoPicture:
        dialogs_->ShowMessage(this, QStringLiteral("The clipboard holds no picture."));
        break;
    case TDocument::TPasteOutcome::TooLarge:
        dialogs_->ShowMessage(this, QStringLiteral("The picture on the clipboard is too large to paste."));
        break;
    case TDocument::TPasteOutcome::Pasted:
    case TDocument::TPasteOutcome::NotEditing:
        break;
    }
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    // Digits pick the palette colours: 1..9 the first nine panels, 0 the
    // tenth. Keys typed into the font-set selector's text field never get
    // here: the field takes them.
    const int key = event->key();
    if (doc_->Editing() && key >= Qt::Key_0 && key <= Qt::Key_9
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        PanelClick(key == Qt::Key_0 ? 9 : key - Qt::Key_1);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

TMainForm::~TMainForm()
{
    // The selector's text field ends its editing as the window is torn
    // down, after this object is gone: its handler must not run then.
    FontSetCombobox->lineEdit()->disconnect(this);
    // The document and the tool are child objects, deleted after this
    // object's own part is gone; the history clears itself (and signals) as
    // it goes. Nothing may follow the document through its teardown.
    doc_->History()->disconnect();
    doc_->disconnect();
    tool_->disconnect();
}

void TMainForm::BuildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    auto addMenu = [this](const char* name, const QString& caption) {
        QMenu* menu = MainMenu1->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    // Captions carry mnemonics (Alt+F opens File); the words shown are the
    // same. Each entry shows its shortcut.
    auto addEntry = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
                           void (TMainForm::*handler)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    File1 = addMenu("File1", QStringLiteral("&File"));
    OpenROM1 = addEntry(File1, "OpenROM1", QStringLiteral("&Open ROM"), QKeySequence(Qt::CTRL | Qt::Key_O),
                        &TMainForm::OpenROM1Click);
    CloseROM1 = addEntry(File1, "CloseROM1", QStringLiteral("&Close ROM"), QKeySequence(Qt::CTRL | Qt::Key_W),
                         &TMainForm::CloseROM1Click);
    SaveROM1 = addEntry(File1, "SaveROM1", QStringLiteral("&Save ROM"), QKeySequence(Qt::CTRL | Qt::Key_S),
                        &TMainForm::SaveROM1Click);
    SavePatch1 = addEntry(File1, "SavePatch1", QStringLiteral("Save &Patch…"), QKeySequence(),
                          &TMainForm::SavePatch1Click);
    SavePatchAgainst1 = addEntry(File1, "SavePatchAgainst1", QStringLiteral("Save Patch &Against…"), QKeySequence(),
                                 &TMainForm::SavePatchAgainst1Click);
    Exit1 = addEntry(File1, "Exit1", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                     &TMainForm::Exit1Click);
    CloseROM1->setEnabled(false);
    SaveROM1->setEnabled(false);
    SavePatch1->setEnabled(false);
    SavePatchAgainst1->setEnabled(false);

    Font1 = addMenu("Font1", QStringLiteral("F&ont"));
    ExportBMP1 = addEntry(Font1, "ExportBMP1", QStringLiteral("&Export BMP"), QKeySequence(Qt::CTRL | Qt::Key_E),
                          &TMainForm::ExportBMP1Click);
    ImportBMP1 = addEntry(Font1, "ImportBMP1", QStringLiteral("&Import BMP"), QKeySequence(Qt::CTRL | Qt::Key_I),
                          &TMainForm::ImportBMP1Click);
    Font1->addSeparator();
    FindUncoded1 = addEntry(Font1, "FindUncoded1", QStringLiteral("Find &Next Colour Outside the Palette"),
                            QKeySequence(Qt::Key_F3), &TMainForm::FindUncoded1Click);
    ReplaceUncoded1 = addEntry(Font1, "ReplaceUncoded1", QStringLiteral("&Replace Colours Outside the Palette"),
                               QKeySequence(), &TMainForm::ReplaceUncoded1Click);
    // Letters: at the font column under the pointer (or the keyboard
    // cursor); each is one step, pixels and map together.
    Font1->addSeparator();
    MapGlyph1 = addEntry(Font1, "MapGlyph1", QStringLiteral("&Map the Glyph at the Pointer…"),
                         QKeySequence(Qt::CTRL | Qt::Key_M), &TMainForm::MapGlyph1Click);
    InsertColumn1 = addEntry(Font1, "InsertColumn1", QStringLiteral("Insert &Column"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert), &TMainForm::InsertColumn1Click);
    DeleteColumn1 = addEntry(Font1, "DeleteColumn1", QStringLiteral("&Delete Column"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete), &TMainForm::DeleteColumn1Click);
    Font1->menuAction()->setEnabled(false);

    // After Font, so that File and Font keep their places. Its entries are
    // the window's key actions of before, names included: one action a key.
    Edit1 = addMenu("Edit1", QStringLiteral("&Edit"));
    Undo1 = addEntry(Edit1, "UndoKeys", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TMainForm::Undo1Click);
    Redo1 = addEntry(Edit1, "RedoKeys", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                     &TMainForm::Redo1Click);
    Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    Edit1->addSeparator();
    Copy1 = addEntry(Edit1, "CopyKeys", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &TMainForm::Copy1Click);
    CopyStrip1 = addEntry(Edit1, "CopyStripKeys", QStringLiteral("Copy &Strip"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                          &TMainForm::CopyStrip1Click);
    Paste1 = addEntry(Edit1, "PasteKeys", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), &TMainForm::Paste1Click);
    CopyGlyph1 = addEntry(Edit1, "CopyGlyph1", QStringLiteral("Copy Gl&yph"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C),
                          &TMainForm::CopyGlyph1Click);
    PasteAtPointer1 = addEntry(Edit1, "PasteAtPointer1", QStringLiteral("Paste at Poi&nter"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), &TMainForm::PasteAtPointer1Click);
    Edit1->addSeparator();
    GoToColumn1 = addEntry(Edit1, "GoToColumn1", QStringLiteral("&Go to Column…"), QKeySequence(Qt::CTRL | Qt::Key_G),
                           &TMainForm::GoToColumn1Click);
    Edit1->menuAction()->setEnabled(false);

    // The view, from the keyboard as well as the controls: Italic and the
    // two sets mirror the Italic box and the selector both ways.
    View1 = addMenu("View1", QStringLiteral("&View"));
    Italic1 = addEntry(View1, "Italic1", QStringLiteral("&Italic"), QKeySequence(Qt::Key_F7), &TMainForm::Italic1Click);
    Italic1->setCheckable(true);
    Italic1->setChecked(true);
    View1->addSeparator();
    MainSet1 = addEntry(View1, "MainSet1", QStringLiteral("&Main"), QKeySequence(Qt::Key_F5), &TMainForm::MainSet1Click);
    YellowSet1 = addEntry(View1, "YellowSet1", QStringLiteral("&Yellow"), QKeySequence(Qt::Key_F6),
                          &TMainForm::YellowSet1Click);
    auto* sets = new QActionGroup(this);
    for (QAction* set : {MainSet1, YellowSet1}) {
        set->setCheckable(true);
        sets->addAction(set);
    }
    MainSet1->setChecked(true);
    View1->menuAction()->setEnabled(false);

    N1 = addMenu("N1", QStringLiteral("&?"));
    About1 = addEntry(N1, "About1", QStringLiteral("&About"), QKeySequence(Qt::Key_F1), &TMainForm::About1Click);

    // The text tools, last in the Font menu.
    Font1->addSeparator();
    GlyphMap1 = addEntry(Font1, "GlyphMap1", QStringLiteral("&Glyph Map…"), QKeySequence(), &TMainForm::GlyphMap1Click);
    TextPreview1 = addEntry(Font1, "TextPreview1", QStringLiteral("&Text Preview…"), QKeySequence(Qt::CTRL | Qt::Key_T),
                            &TMainForm::TextPreview1Click);
}

void TMainForm::GlyphMap1Click()
{
    if (!glyphMapWindow_)
        glyphMapWindow_ = new TGlyphMapWindow(*doc_, *dialogs_, this);
    glyphMapWindow_->show();
    glyphMapWindow_->raise();
    glyphMapWindow_->activateWindow();
}

void TMainForm::TextPreview1Click()
{
    if (!textPreviewWindow_)
        textPreviewWindow_ = new TTextPreviewWindow(*doc_, this);
    textPreviewWindow_->Open();
}

void TMainForm::BuildControls()
{
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setFixedSize(517, 473);
    setCentralWidget(client_);

    Label2 = Place(new QLabel(QStringLiteral("Font set:"), client_), "Label2", 8, 12, 44, 13);
    Label2->adjustSize();  // labels size to their text, as the system font may be wider than Tahoma

    Image1 = Place(new TPictureLabel(DrawMainPicture, client_), "Image1", 8, 39, 500, 426);

    Button1 = Place(new QPushButton(QStringLiteral("Open ROM"), client_), "Button1", 434, 8, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);

    auto* selector = new TFontSetSelector(client_);
    selector->Chosen = [this] { EditPaintBox->setFocus(Qt::OtherFocusReason); };
    FontSetCombobox = Place(selector, "FontSetCombobox", 58, 8, 145, 21);
    FontSetCombobox->setEditable(true);
    // Typed text only selects an existing item; it never adds one.
    FontSetCombobox->setInsertPolicy(QComboBox::NoInsert);
    FontSetCombobox->addItems({QStringLiteral("Main"), QStringLiteral("Yellow")});
    FontSetCombobox->setCurrentIndex(0);
    FontSetCombobox->setEnabled(false);
    connect(FontSetCombobox, &QComboBox::currentIndexChanged, this, &TMainForm::FontSetComboboxChange);
    // Text that names no item is put back to the selected item's name once
    // editing ends, so the field never shows a set that is not being edited.
    // Enter on a set's name hands the keyboard back, also when the name is
    // already the selected set's, where the selector itself reports no
    // choice.
    connect(FontSetCombobox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (FontSetCombobox->findText(FontSetCombobox->currentText()) >= 0)
            EditPaintBox->setFocus(Qt::OtherFocusReason);
    });
    connect(FontSetCombobox->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (FontSetCombobox->findText(FontSetCombobox->currentText()) < 0)
            FontSetCombobox->setEditText(FontSetCombobox->itemText(FontSetCombobox->currentIndex()));
    });

    Button3 = Place(new QPushButton(QStringLiteral("Save ROM"), client_), "Button3", 353, 8, 75, 25);
    Button3->setEnabled(false);
    connect(Button3, &QPushButton::clicked, this, &TMainForm::Button3Click);

    Panel11 = Place(new QWidget(client_), "Panel11", 8, 39, 500, 426);
    Panel11->setVisible(false);
    Panel11->setEnabled(false);

    Label1 = Place(new QLabel(QStringLiteral("Cursor Position:"), Panel11), "Label1", 0, 412, 76, 13);
    // Wide enough for the longest caption ("... 10x7"), which the system's
    // font draws wider than the 76 pixels of the layout.
    Label1->resize(Label1->fontMetrics().horizontalAdvance(QStringLiteral("Cursor Position: 10x7")) + 4,
                   std::max(13, Label1->sizeHint().height()));
    Label3 = Place(new QLabel(QStringLiteral("For ROM modders"), Panel11), "Label3", 419, 412, 81, 13);
    Label3->setEnabled(false);
    Label3->adjustSize();
    Label3->move(500 - Label3->width(), 412);  // keep the credit line's right edge at the panel's
    // The font column under the pointer, in the free room between the two
    // labels of the bottom line; the labels keep their places and sizes.
    {
        const int left = Label1->geometry().right() + 1 + 8;
        ColumnLabel = Place(new QLabel(Panel11), "ColumnLabel", left, 412, Label3->x() - 8 - left, Label1->height());
    }

    FontPaintBox = Place(new TPaintBox32(Panel11), "FontPaintBox", 0, 0, 500, 21);
    connect(FontPaintBox, &TPaintBox32::MouseDown, this, &TMainForm::FontPaintBoxMouseDown);
    connect(FontPaintBox, &TPaintBox32::MouseMove, this, &TMainForm::FontPaintBoxMouseMove);
    connect(FontPaintBox, &TPaintBox32::MouseUp, this, &TMainForm::FontPaintBoxMouseUp);

    auto* scrollBar = new TStripScrollBar(Qt::Horizontal, Panel11);
    scrollBar->FastMove = [this](int columns) { doc_->ScrollBy(columns); };
    ScrollBar1 = Place(scrollBar, "ScrollBar1", 0, 27, 500, 17);
    ScrollBar1->setFocusPolicy(Qt::StrongFocus);  // reachable with Tab, scrolls with the arrow keys
    ScrollBar1->setRange(0, 0);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setPageStep(1);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TMainForm::ScrollBar1Change);

    EditPaintBox = Place(new TPaintBox32(Panel11), "EditPaintBox", 0, 50, 500, 300);
    // Focused by a click (the digit keys then pick colours) and by Tab, last
    // in the order: with the keyboard it shows a focus frame and a cell
    // cursor that the arrow keys move and Space or Enter paint with.
    EditPaintBox->setFocusPolicy(Qt::StrongFocus);
    EditPaintBox->installEventFilter(this);
    connect(EditPaintBox, &TPaintBox32::Click, this, &TMainForm::EditPaintBoxClick);
    connect(EditPaintBox, &TPaintBox32::MouseDown, this, &TMainForm::EditPaintBoxMouseDown);
    connect(EditPaintBox, &TPaintBox32::MouseMove, this, &TMainForm::EditPaintBoxMouseMove);
    connect(EditPaintBox, &TPaintBox32::MouseUp, this, &TMainForm::EditPaintBoxMouseUp);
    connect(EditPaintBox, &TPaintBox32::MouseLeave, this, &TMainForm::EditPaintBoxMouseLeave);

    for (int i = 0; i < 10; ++i) {
        const QByteArray name = "Panel" + QByteArray::number(i + 1);
        Panels[std::size_t(i)] = Place(new TColorPanel(Palette[std::size_t(i)].Color, Panel11), name.constData(), i * 50, 356, 50, 50);
        connect(Panels[std::size_t(i)], &TColorPanel::Clicked, this, [this, i] { PanelClick(i); });
    }

    CheckBox1 = Place(new QCheckBox(QStringLiteral("Italic"), client_), "CheckBox1", 209, 10, 48, 17);
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    connect(CheckBox1, &QCheckBox::clicked, this, &TMainForm::CheckBox1Click);

    Button2 = Place(new QPushButton(QStringLiteral("Close ROM"), client_), "Button2", 272, 8, 75, 25);
    Button2->setVisible(false);
    connect(Button2, &QPushButton::clicked, this, &TMainForm::Button2Click);

    // Keyboard order: window level, then inside the editor area.
    QWidget::setTabOrder(Button1, FontSetCombobox);
    QWidget::setTabOrder(FontSetCombobox, Button3);
    QWidget::setTabOrder(Button3, Panel11);
    QWidget::setTabOrder(Panel11, FontPaintBox);
    QWidget::setTabOrder(FontPaintBox, ScrollBar1);
    QWidget* previous = ScrollBar1;
    for (TColorPanel* panel : Panels) {
        QWidget::setTabOrder(previous, panel);
        previous = panel;
    }
    QWidget::setTabOrder(previous, CheckBox1);
    QWidget::setTabOrder(CheckBox1, Button2);
    QWidget::setTabOrder(Button2, EditPaintBox);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != EditPaintBox)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        tool_->KeyboardIn();
        ShowCursorPosition({tool_->CursorX(), tool_->CursorY()});
        keyboardPointing_ = true;
        MakeEditBox();
        UpdateColumnLabel();
        break;
    case QEvent::FocusOut:
        tool_->KeyboardOut();
        MakeEditBox();
        UpdateColumnLabel();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
            break;
        const bool shift = mods == Qt::ShiftModifier;
        int dx = 0, dy = 0;
        switch (key->key()) {
        case Qt::Key_Left: dx = -1; break;
        case Qt::Key_Right: dx = 1; break;
        case Qt::Key_Up: dy = -1; break;
        case Qt::Key_Down: dy = 1; break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!shift && !key->isAutoRepeat())
                tool_->KeyPaint();
            return true;
        default:
            return QMainWindow::eventFilter(watched, event);
        }
        tool_->KeyMove(dx, dy, shift);
        return true;
    }
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift)
            tool_->KeyStrokeEnd();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::FormCreate()
{
    // The document, made with the window, holds the ROM, its maps and the
    // history. Close ROM sits where Open ROM stands; one of the two shows.
    Button2->move(Button1->pos());
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - rect().center());
    }
}

bool TMainForm::RunCommand(const std::function<void()>& steps)
{
    try {
        steps();
        return true;
    } catch (const EEditorError& e) {
        dialogs_->ShowError(this, QString::fromStdString(e.what()));
    } catch (const std::bad_alloc&) {
        dialogs_->ShowError(this, QStringLiteral("Out of memory"));
    }
    return false;
}

void TMainForm::SetFontSetSelector(FontSet set)
{
    // Set from the program: the selector's change handling does not run.
    const QSignalBlocker block(FontSetCombobox);
    FontSetCombobox->setCurrentIndex(int(set));
}

void TMainForm::SetScrollRange(int curPos, int curPosMax)
{
    // The scroll bar follows the document; its change handling does not run.
    const QSignalBlocker block(ScrollBar1);
    ScrollBar1->setMaximum(curPosMax);
    ScrollBar1->setValue(curPos);
}

// ---- ROM ------------------------------------------------------------------

void TMainForm::LoadFont(const QString& ROMFile)
{
    // Opens the file into the document, which shows its Main set and enters
    // the editing state; a refused file changes nothing.
    const auto outcome = doc_->OpenRom(ROMFile);
    if (outcome == TLoadOutcome::WrongRom)
        dialogs_->ShowMessage(this, QStringLiteral("Wrong ROM!\n") + doc_->RefusedRomDetails());
    // The ROM is open; a glyph map beside it that could not be read is not
    // (the Glyph Map window says so too, and no save replaces it unasked).
    if (outcome == TLoadOutcome::Loaded)
        for (FontSet set : AllFontSets)
            if (const auto& unread = doc_->UnreadMap(set))
                dialogs_->ShowMessage(this, QStringLiteral("The glyph map beside the ROM was not loaded: %1").arg(unread->Reason));
}

void TMainForm::WriteFont(const QString& ROMFile)
{
    // A map the open could not read is replaced only when the user says so.
    std::vector<FontSet> keep;
    for (FontSet set : doc_->MapsReplacingUnreadFiles(ROMFile)) {
        const QString text = QStringLiteral("The glyph map %1 could not be read when the ROM was opened. Replace it?")
                                 .arg(QDir::toNativeSeparators(doc_->UnreadMap(set)->File));
        if (dialogs_->AskReplace(this, text) == TReplaceAnswer::Keep)
            keep.push_back(set);
    }
    doc_->SaveRom(ROMFile, keep);
}

void TMainForm::UpdateTitle()
{
    // The document's file while one is open; the program's name alone
    // before. The mark shows while the document differs from what was last
    // opened or saved; message boxes keep the plain title.
    const QString file = doc_->RomPath();
    if (file.isEmpty())
        setWindowTitle(ApplicationTitle() + QStringLiteral("[*]"));
    else
        setWindowTitle(QFileInfo(file).fileName() + QStringLiteral("[*] - ") + ApplicationTitle());
}

void TMainForm::OpenRom()
{
    if (doc_->Editing())
        return;  // a ROM is open: Close ROM first
    if (const auto file = dialogs_->RunOpenDialog(this, kOpenDialog1))
        OpenRomFile(*file);
}

void TMainForm::OpenRomFile(const QString& file)
{
    RunCommand([&] { LoadFont(file); });
    recovery_->OfferForOpened(file);
}

void TMainForm::SaveRom()
{
    RunCommand([&] {
        TFileDialogSettings settings = kSaveDialog1;
        settings.StartFile = BesideRom({});
        const auto file = dialogs_->RunSaveDialog(this, settings);
        if (!file)
            return;
        WriteFont(*file);
    });
}

void TMainForm::SavePatch()
{
    RunCommand([&] {
        TFileDialogSettings settings = kSavePatchDialog;
        settings.StartFile = BesideRom(QStringLiteral("bps"));
        const auto choice = dialogs_->RunSaveDialogFiltered(this, settings);
        if (!choice)
            return;
        TPatchFormat format;
        const QString target = PatchTarget(choice->File, choice->Filter, format);
        doc_->SavePatch(target, format);
    });
}

void TMainForm::SavePatchAgainst()
{
    RunCommand([&] {
        TFileDialogSettings clean = kCleanRomDialog;
        clean.StartFile = RomFolder();
        const auto cleanRom = dialogs_->RunOpenDialog(this, clean);
        if (!cleanRom)
            return;
        // A file that is not the open ROM's release is refused here, before
        // the patch's name is asked for.
        const std::vector<std::uint8_t> base = doc_->ReadPatchBase(*cleanRom);
        TFileDialogSettings settings = kSavePatchDialog;
        settings.StartFile = BesideRom(QStringLiteral("bps"));
        const auto choice = dialogs_->RunSaveDialogFiltered(this, settings);
        if (!choice)
            return;
        TPatchFormat format;
        const QString target = PatchTarget(choice->File, choice->Filter, format);
        doc_->SavePatchAgainst(base, target, format);
    });
}

void TMainForm::SavePatch1Click() { SavePatch(); }
void TMainForm::SavePatchAgainst1Click() { SavePatchAgainst(); }

QString TMainForm::RomFolder() const
{
    const QString rom = doc_->RomPath();
    return rom.isEmpty() ? QString() : QFileInfo(rom).absolutePath();
}

QString TMainForm::BesideRom(const QString& suffix) const
{
    const QString rom = doc_->RomPath();
    if (rom.isEmpty())
        return {};
    const QFileInfo info(rom);
    if (suffix.isEmpty())
        return info.absoluteFilePath();
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + suffix;
}

bool TMainForm::MayDiscardChanges()
{
    if (doc_->Modified()) {
        switch (dialogs_->AskUnsaved(this, UnsavedDocumentText())) {
        case TUnsavedAnswer::Save:
            SaveRom();
            if (doc_->Modified())
                return false;  // a cancelled or refused save keeps them
            break;
        case TUnsavedAnswer::Discard:
            recovery_->ChangesDiscarded();
            break;
        case TUnsavedAnswer::Cancel:
            return false;
        }
    }
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    recovery_->AboutToClose();  // before the question, which a logout may cut short
    if (MayDiscardChanges())
        event->accept();
    else
        event->ignore();
}

void TMainForm::CloseRom()
{
    if (MayDiscardChanges())
        doc_->CloseRom();
}

void TMainForm::SetEditingState(bool editing)
{
    Button3->setEnabled(editing);
    FontSetCombobox->setEnabled(editing);
    Panel11->setEnabled(editing);
    CheckBox1->setEnabled(editing);
    Font1->menuAction()->setEnabled(editing);
    Edit1->menuAction()->setEnabled(editing);
    View1->menuAction()->setEnabled(editing);
    SavePatchAgainst1->setEnabled(editing);
    SaveROM1->setEnabled(editing);
    SavePatch1->setEnabled(editing);
    Panel11->setVisible(editing);
    Image1->setVisible(!editing);
    Button1->setVisible(!editing);
    OpenROM1->setEnabled(!editing);
    Button2->setVisible(editing);
    CloseROM1->setEnabled(editing);
    // Hiding Open ROM would hand the focus to the selector's text field,
    // where digits type text; start on the edit box, where they pick colours.
    if (editing)
        EditPaintBox->setFocus(Qt::OtherFocusReason);
}

void TMainForm::Button1Click() { OpenRom(); }
void TMainForm::OpenROM1Click() { OpenRom(); }
void TMainForm::Button3Click() { SaveRom(); }
void TMainForm::SaveROM1Click() { SaveRom(); }
void TMainForm::Button2Click() { CloseRom(); }
void TMainForm::CloseROM1Click() { CloseRom(); }

void TMainForm::Exit1Click()
{
    // A close that the user cancelled (or whose save failed) keeps the
    // program running.
    if (close())
        QApplication::quit();
}

void TMainForm::About1Click()
{
    // Made at the first showing (it is not needed to start up), then the
    // same box every time.
    if (!form1_)
        form1_ = new TForm1(this);
    dialogs_->ShowModal(form1_);
}

// ---- Work strip -------------------------------------------------------------

void TMainForm::CheckBox1Click()
{
    doc_->SetItalic(CheckBox1->isChecked());
}

void TMainForm::FontSetComboboxChange()
{
    const int index = FontSetCombobox->currentIndex();
    if (index < 0)
        return;  // typed text that names no set changes nothing
    doc_->SelectFontSet(FontSetOfByte(std::uint8_t(index)));
}

// ---- Views and painting -------------------------------------------------------

void TMainForm::MakeCursor()
{
    const TDocument& s = *doc_;
    RenderOverview(s.WorkStrip(), s.CurPos(), s.StripBackColor(), CursorStrip, FontPaintBox->Buffer(),
                   FontPaintBox->width(), FontPaintBox->height());
    FontPaintBox->Repaint();
}

void TMainForm::MakeEditBox()
{
    const TDocument& s = *doc_;
    const TEditBoxTool& t = *tool_;
    RenderMarkedEditBox(s.WorkStrip(), s.CurPos(), t.HoverX(), t.HoverY(), t.PenColor(), s.EditWindowMarks(),
                        EditPaintBox->Buffer(), EditPaintBox->width(), EditPaintBox->height());
    DrawGlyphMarks(s.Map(s.ActiveFontSet()), s.ActiveFontSet(), s.ItalicMode(), s.CurPos(),
                   EditPaintBox->Buffer(), EditPaintBox->width(), EditPaintBox->height());
    if (EditPaintBox->hasFocus() && s.Editing())
        DrawKeyboardMarks(t.CursorX(), t.CursorY(), EditPaintBox->Buffer(), EditPaintBox->width(),
                          EditPaintBox->height());
    EditPaintBox->Repaint();
}

void TMainForm::ScrollBar1Change()
{
    doc_->ScrollTo(ScrollBar1->value());
}

void TMainForm::PanelClick(int index)
{
    tool_->PickPen(index);
    ShowPenPanel();
}

void TMainForm::ShowPenPanel()
{
    const int chosen = tool_->PenPanel();
    for (std::size_t i = 0; i < Panels.size(); ++i)
        Panels[i]->SetChosen(int(i) == chosen);
}

void TMainForm::EditPaintBoxClick()
{
    tool_->PointerClick();
}

void TMainForm::EditPaintBoxMouseDown(Qt::MouseButton, int x, int y)
{
    EditPaintBox->setFocus(Qt::MouseFocusReason);  // so the digit keys work while painting
    keyboardPointing_ = false;
    const TCell cell = PointerToCell(x, y, EditPaintBox->width(), EditPaintBox->height());
    ShowCursorPosition(cell);
    tool_->PointerPress(cell.X, cell.Y);
    UpdateColumnLabel();
}

void TMainForm::ShowCursorPosition(const TCell& cell)
{
    Label1->setText(QStringLiteral("Cursor Position: %1x%2").arg(cell.X + 1).arg(cell.Y + 1));
}

void TMainForm::EditPaintBoxMouseMove(int x, int y)
{
    const TCell cell = PointerToCell(x, y, EditPaintBox->width(), EditPaintBox->height());
    ShowCursorPosition(cell);
    keyboardPointing_ = false;
    tool_->PointerMove(cell.X, cell.Y);
    UpdateColumnLabel();
}

void TMainForm::EditPaintBoxMouseUp(Qt::MouseButton, int, int)
{
    tool_->PointerRelease();
}

void TMainForm::EditPaintBoxMouseLeave()
{
    tool_->PointerLeave();
}

void TMainForm::FontPaintBoxMouseDown(Qt::MouseButton button, int x, int)
{
    tool_->OverviewPress(PointerToOverviewColumn(x, FontPaintBox->width()), button == Qt::LeftButton);
}

void TMainForm::FontPaintBoxMouseMove(int x, int)
{
    tool_->OverviewMove(PointerToOverviewColumn(x, FontPaintBox->width()));
}

void TMainForm::FontPaintBoxMouseUp(Qt::MouseButton button, int, int)
{
    tool_->OverviewRelease(button == Qt::LeftButton);
}

// ---- Picture exchange ---------------------------------------------------------

void TMainForm::ExportBMP(const QString& FileName)
{
    doc_->ExportBmp(FileName);
}

void TMainForm::ImportBMP(const QString& FileName)
{
    const std::vector<TUncodedPixel> uncoded = doc_->ImportBmp(FileName);
    // The import stays (and can be undone); the user learns now what was
    // taken of a picture of another size, what a save would refuse, and
    // where to find it. One message for both.
    QStringList lines;
    if (!doc_->ImportSizeNote().isEmpty())
        lines << doc_->ImportSizeNote();
    if (!uncoded.empty()) {
        const TUncodedPixel& first = uncoded.front();
        lines << QStringLiteral("%1 %2 of the fonts %3 a colour outside the palette, which Save ROM refuses. The first "
                                "is in %4 (font columns count from 0): %5.")
                     .arg(uncoded.size())
                     .arg(uncoded.size() == 1 ? QStringLiteral("pixel") : QStringLiteral("pixels"))
                     .arg(uncoded.size() == 1 ? QStringLiteral("has") : QStringLiteral("have"))
                     .arg(QString::fromStdString(PixelPlaceText(first)))
                     .arg(QString::fromStdString(ColorHex(first.Color)));
    }
    if (!lines.isEmpty())
        dialogs_->ShowMessage(this, lines.join(QLatin1Char('\n')));
}

void TMainForm::ExportBMP1Click()
{
    TFileDialogSettings settings = kSaveDialog2;
    settings.StartFile = BesideRom(QStringLiteral("bmp"));
    const auto file = dialogs_->RunSaveDialog(this, settings);
    if (!file)
        return;
    RunCommand([&] { ExportBMP(*file); });
}

void TMainForm::ImportBMP1Click()
{
    const auto file = dialogs_->RunOpenDialog(this, kOpenDialog2);
    if (!file)
        return;
    RunCommand([&] { ImportBMP(*file); });
}

// ---- Colours outside the palette ------------------------------------------------

void TMainForm::FindUncoded1Click()
{
    using TWhere = TDocument::TFoundColor::TWhere;
    const TDocument::TFoundColor found = doc_->FindNextUncoded();
    const TUncodedPixel& p = found.Pixel;
    const QString pixel = QStringLiteral("%1 (font columns count from 0), colour %2")
                              .arg(QString::fromStdString(PixelPlaceText(p)), QString::fromStdString(ColorHex(p.Color)));
    switch (found.Where) {
    case TWhere::Shown: {
        // The cell cursor goes onto the pixel, for the keyboard.
        const int column = StripColumnOf(p.Set, doc_->ItalicMode(), p.Column, p.Row) - doc_->CurPos();
        tool_->PlaceCursor(column, p.Row);
        break;
    }
    case TWhere::NoneLeft:
        dialogs_->ShowMessage(this, QStringLiteral("No colours outside the palette are left."));
        break;
    case TWhere::ColumnNotShown:
        dialogs_->ShowMessage(this, QStringLiteral("The next colour outside the palette is at %1, a column the editor "
                                                   "does not show. Export BMP and Import BMP reach it; Replace Colours "
                                                   "Outside the Palette replaces it.")
                                        .arg(pixel));
        break;
    case TWhere::NotInView:
        dialogs_->ShowMessage(this, QStringLiteral("The next colour outside the palette is at %1, which the italic view "
                                                   "does not show. Clear Italic to reach it.")
                                        .arg(pixel));
        break;
    }
}

void TMainForm::ReplaceUncoded1Click()
{
    const int replaced = doc_->ReplaceUncodedColors();
    if (replaced == 0)
        dialogs_->ShowMessage(this, QStringLiteral("No colours outside the palette are left; nothing was replaced."));
    else if (replaced == 1)
        dialogs_->ShowMessage(this, QStringLiteral("1 pixel was replaced by its nearest palette colour."));
    else
        dialogs_->ShowMessage(this, QStringLiteral("%1 pixels were replaced by their nearest palette colours.").arg(replaced));
}

// ---- Edit menu -------------------------------------------------------------------

void TMainForm::Italic1Click()
{
    doc_->SetItalic(Italic1->isChecked());
}

void TMainForm::MainSet1Click() { ChooseSet(FontSet::Main); }
void TMainForm::YellowSet1Click() { ChooseSet(FontSet::Yellow); }

void TMainForm::ChooseSet(FontSet set)
{
    // As a choice from the selector: the keyboard goes to the edit box.
    doc_->SelectFontSet(set);
    EditPaintBox->setFocus(Qt::OtherFocusReason);
}

void TMainForm::Undo1Click() { doc_->Undo(); }
void TMainForm::Redo1Click() { doc_->Redo(); }
void TMainForm::Copy1Click() { CopyToClipboard(false); }
void TMainForm::CopyStrip1Click() { CopyToClipboard(true); }
void TMainForm::Paste1Click() { PasteFromClipboard(); }

// ---- Letters ------------------------------------------------------------------------

namespace {
QString NoPointedColumnText()
{
    return QStringLiteral("Point at a font column in the edit box first (or, with the keyboard in the edit box, put "
                          "the cursor on one).");
}
QString MarginCellText()
{
    return QStringLiteral("The cell pointed at holds no font column: it is a margin of the italic view.");
}
} // namespace

std::optional<TCell> TMainForm::PointedCell() const
{
    const bool keyboard = EditPaintBox->hasFocus();
    if (tool_->HasHoverCell() && !(keyboard && keyboardPointing_))
        return TCell{tool_->HoverX(), tool_->HoverY()};
    if (keyboard)
        return TCell{tool_->CursorX(), tool_->CursorY()};
    return std::nullopt;
}

bool TMainForm::PointedFontColumn(int& column)
{
    const std::optional<TCell> cell = PointedCell();
    if (!cell) {
        dialogs_->ShowMessage(this, NoPointedColumnText());
        return false;
    }
    column = doc_->FontColumnOfCell(cell->X, cell->Y);
    if (column < 0) {
        dialogs_->ShowMessage(this, MarginCellText());
        return false;
    }
    return true;
}

void TMainForm::UpdateColumnLabel()
{
    QString text;
    const std::optional<TCell> cell = doc_->Editing() ? PointedCell() : std::nullopt;
    const int column = cell ? doc_->FontColumnOfCell(cell->X, cell->Y) : -1;
    if (column >= 0) {
        const FontSet set = doc_->ActiveFontSet();
        text = QString::fromStdString(GlyphColumnLabel(set, doc_->Map(set), column));
    }
    if (ColumnLabel->text() != text)
        ColumnLabel->setText(text);
}

void TMainForm::GoToColumn1Click()
{
    if (!doc_->Editing())
        return;
    const FontSet set = doc_->ActiveFontSet();
    const auto parse = [this, set](const QString& typed) {
        return ParseGoToColumn(typed.toStdString(), set, doc_->Map(set));
    };
    const auto check = [parse](const QString& typed) {
        TTypedCheck result;
        try {
            parse(typed);
        } catch (const EEditorError& e) {
            result.Refusal = QString::fromStdString(e.what());
        }
        return result;
    };
    const std::optional<QString> typed = dialogs_->RunGoToColumnDialog(this, set, check);
    if (!typed)
        return;
    RunCommand([&] {
        const int column = parse(*typed);
        doc_->ScrollToFontColumn(column);
        // The keyboard cursor goes onto the column in its row, so that the
        // letter keys that follow act there.
        const int x = StripColumnOf(set, doc_->ItalicMode(), column, tool_->CursorY()) - doc_->CurPos();
        if (x >= 0 && x < EditColumns)
            tool_->PlaceCursor(x, tool_->CursorY());
    });
}

void TMainForm::MapGlyph1Click()
{
    int column = 0;
    if (!doc_->Editing() || !PointedFontColumn(column))
        return;
    const FontSet set = doc_->ActiveFontSet();
    RunCommand([&] {
        // The run first: an empty column is said before anything is asked.
        const TColumnRun run = doc_->MapGlyphRun(set, column);
        const auto check = [this, set, column](const QString& typed) {
            TTypedCheck result;
            const std::optional<char32_t> character = ParseTypedCharacter(typed);
            if (!character) {
                result.Refusal = typed.isEmpty() ? QStringLiteral("Type the glyph's character.")
                                                 : QStringLiteral("Type one character (or U+ and its code), not \"%1\".").arg(typed);
                return result;
            }
            try {
                result.Notice = QString::fromStdString(ReplacedGlyphsText(doc_->PlanMapGlyph(set, column, *character)));
            } catch (const EEditorError& e) {
                result.Refusal = QString::fromStdString(e.what());
            }
            return result;
        };
        const std::optional<QString> typed =
            dialogs_->RunMapGlyphDialog(this, set, QString::fromStdString(ColumnRunText(run)), check);
        if (typed)
            doc_->MapGlyph(set, column, *ParseTypedCharacter(*typed));
    });
}

void TMainForm::InsertOrDeleteColumn(bool insert)
{
    if (!doc_->Editing())
        return;
    int column = 0;
    if (!PointedCell())
        column = doc_->FontColumnOfCell(0, FontHeight - 1);  // the edit window's first column
    else if (!PointedFontColumn(column))
        return;
    RunCommand([&] {
        const TColumnEditResult result = insert ? doc_->InsertColumn(column) : doc_->DeleteColumn(column);
        // A glyph the map lost is said; the step (and Ctrl+Z) says the rest.
        if (!result.Removed.empty())
            dialogs_->ShowMessage(this, QString::fromStdString(result.Message));
    });
}

void TMainForm::InsertColumn1Click() { InsertOrDeleteColumn(true); }
void TMainForm::DeleteColumn1Click() { InsertOrDeleteColumn(false); }

void TMainForm::CopyGlyph1Click()
{
    int column = 0;
    if (!doc_->Editing() || !PointedFontColumn(column))
        return;
    RunCommand([&] { PutOnClipboard(doc_->CopyGlyph(column)); });
}

void TMainForm::PasteAtPointer1Click()
{
    int column = 0;
    if (!doc_->Editing() || !PointedFontColumn(column))
        return;
    RunCommand([&] { SayPasteOutcome(doc_->PasteImageAt(ClipboardImage(), column)); });
}
