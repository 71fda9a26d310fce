// A seeded random editing session in the real main window, checked step by
// step against TEditModel: the shorter companion of the session-level run
// (SessionRunDriver.h), there to keep the window's wiring honest. Built by
// the widget tests; header-only. What it has in common with the session
// run (drawing the operations, the failure and its log, the model checks,
// the checks of saved and exported files) is in RunBase.h.
//
// Every operation is made of the events a user's hand makes: pointer moves
// (no button: the pointer itself moves, so the boxes see enter and leave),
// presses, drags and releases on the edit box, clicks on the palette, the
// check box and the buttons, keys on the scroll bar, the selector and the
// window, and the menu commands with their file dialogs answered through
// the dialog seam. After each operation the window's controls, its title's
// modified mark and the session behind it are compared with the model, and
// the two paint boxes with the pictures the session's signals call for;
// every save and export is compared byte for byte with what the model says
// the file must hold.
#pragma once

#include "RunBase.h"

#include "ColorPanel.h"
#include "MainUnit.h"
#include "PaintBox32.h"
#include "support/ScriptedDialogs.h"
#include "support/ViewOracle.h"
#include "support/WindowControls.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TRunOp {
    Move,       // pointer over the edit box, no button
    MoveAway,   // pointer onto the overview or the palette
    Click,      // move, then a primary click on the edit box
    Drag,       // primary button held over several moves, keys on the way
    RightDrag,  // the same with the secondary button
    PanelPen,   // a click on a palette panel
    DigitPen,   // a digit key
    Scroll,     // keys on the scroll bar
    Undo,
    Redo,
    SwitchSet,  // up or down on the font-set selector
    Italic,     // a click or Space on the check box
    Save,       // Save ROM, by button or menu; sometimes cancelled
    Export,     // Export BMP; sometimes cancelled
    Import,     // Import BMP of an earlier export or a new picture
    Reopen,     // Close ROM, then Open ROM of the last saved file
    Count
};

inline const char* RunOpName(TRunOp op)
{
    static const char* const names[] = {"move",   "move away", "click", "drag",        "right drag", "panel pen",
                                        "digit",  "scroll",    "undo",  "redo",        "switch set", "italic",
                                        "save",   "export",    "import", "close+open"};
    return names[int(op)];
}

class TLongRunDriver final : public TRunBase<TRunOp> {
public:
    TLongRunDriver(TMainForm& form, TScriptedDialogs& dialogs, const QString& folder, std::vector<std::uint8_t> rom,
                   const TRelease& release, std::uint32_t seed)
        : TRunBase(folder, release, seed, Weights, 16), form_(form), dialogs_(dialogs),
          original_(std::move(rom))
    {
    }

    // Finds the controls and opens `romPath` (a file holding the driver's
    // ROM) through Open ROM. The window must be in its no-ROM state.
    bool Start(const QString& romPath)
    {
        if (const QString missing = FindWindowControls(form_, c_); !missing.isEmpty())
            return Fail("controls not found: " + missing.toStdString());

        // Window shortcuts (undo, redo) fire only in the active window.
        form_.activateWindow();
        if (!QTest::qWaitForWindowActive(&form_))
            return Fail("the window did not become active");

        expectedErrors_ = int(dialogs_.Errors.size());
        expectedMessages_ = int(dialogs_.Messages.size());
        dialogs_.OpenAnswers.push_back(romPath);
        QTest::mouseClick(c_.Button1, Qt::LeftButton);
        model_.Open(ReadFile(romPath), release_);
        lastRom_ = romPath;
        Log("open " + romPath.toStdString());
        return Check();
    }

    // Makes sure a save can succeed (imports a clean picture when the sets
    // hold a colour without a code), saves to a new file and compares it
    // with the model.
    bool Finish()
    {
        if (Failed())
            return false;
        if (model_.HasUncoded()) {
            ImportInAnyFormat(RandomPicture(392, 14, false));
            if (!Check())
                return false;
        }
        const QString path = folder_ + QStringLiteral("/final.rom");
        if (!SaveTo(path, true) || !Check())
            return false;
        if (!QFile::exists(path))
            return Fail("the final save wrote no file");
        return true;
    }

private:
    // Commands come up more often than a hand would make them: the run is
    // short, and the wiring of each is what it checks.
    static constexpr TWeights Weights = {24, 5, 22, 18, 4, 6, 5, 12, 12, 8, 8, 8, 8, 6, 6, 4};

    void Perform(TRunOp op) override
    {
        switch (op) {
        case TRunOp::Move: MoveTo(InsideBox()); break;
        case TRunOp::MoveAway: MoveAway(); break;
        case TRunOp::Click: ClickBox(); break;
        case TRunOp::Drag: Drag(Qt::LeftButton); break;
        case TRunOp::RightDrag: Drag(Qt::RightButton); break;
        case TRunOp::PanelPen: PanelPen(); break;
        case TRunOp::DigitPen: DigitPen(); break;
        case TRunOp::Scroll: Scroll(); break;
        case TRunOp::Undo: UndoKey(); break;
        case TRunOp::Redo: RedoKey(); break;
        case TRunOp::SwitchSet: SwitchSet(); break;
        case TRunOp::Italic: ToggleItalic(Coin(2)); break;
        case TRunOp::Save: Save(); break;
        case TRunOp::Export: Export(); break;
        case TRunOp::Import: Import(); break;
        case TRunOp::Reopen: Reopen(); break;
        case TRunOp::Count: break;
        }
        // What the event loop does between two actions of the user.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QPoint InsideBox() { return NotNull({Uniform(0, c_.EditPaintBox->width() - 1), Uniform(0, c_.EditPaintBox->height() - 1)}); }
    // A drag may leave the box; its moves still reach it.
    QPoint AroundBox() { return NotNull({Uniform(-80, c_.EditPaintBox->width() + 80), Uniform(-60, c_.EditPaintBox->height() + 60)}); }
    // QTest's mouse functions take the point (0, 0) to mean "the widget's
    // centre"; the pixel next to it stands in for it.
    static QPoint NotNull(QPoint p) { return p.isNull() ? QPoint(1, 0) : p; }
    bool InBox(QPoint p) const { return c_.EditPaintBox->rect().contains(p); }

    // The cell the window's box (500 x 300) shows under the pointer.
    void ModelMove(QPoint p) { model_.PointerMove(TEditModel::CellColumn(p.x()), TEditModel::CellRow(p.y())); }
    // A primary release inside the box is a click, which paints first.
    void ModelRelease(bool click)
    {
        if (click)
            model_.PointerClick();
        model_.PointerRelease();
    }
    bool PointerOverBox() const { return InBox(c_.EditPaintBox->mapFromGlobal(QCursor::pos())); }

    // ---- operations ----------------------------------------------------------------
    void MoveTo(QPoint p)
    {
        // The pointer at its own position again makes no event; step aside
        // first so that the box always hears of the move.
        if (QCursor::pos() == c_.EditPaintBox->mapToGlobal(p)) {
            const QPoint aside(p.x() >= 2 ? p.x() - 1 : p.x() + 1, p.y());
            QTest::mouseMove(c_.EditPaintBox, aside);
            ModelMove(aside);
        }
        QTest::mouseMove(c_.EditPaintBox, p);
        ModelMove(p);
        Log("move " + Text(p));
    }

    void MoveAway()
    {
        const bool wasOver = PointerOverBox();
        if (Coin(2))
            QTest::mouseMove(c_.FontPaintBox, QPoint(Uniform(0, c_.FontPaintBox->width() - 1), Uniform(0, c_.FontPaintBox->height() - 1)));
        else
            QTest::mouseMove(c_.Panels[std::size_t(Uniform(0, 9))], QPoint(Uniform(0, 49), Uniform(0, 49)));
        if (wasOver)
            model_.PointerLeave();
        Log("move away");
    }

    void ClickBox()
    {
        const QPoint p = InsideBox();
        MoveTo(p);
        QTest::mouseClick(c_.EditPaintBox, Qt::LeftButton, {}, p);
        model_.PointerPress();
        CountPaint([&] { ModelRelease(true); });
        Log("click " + Text(p));
    }

    void Drag(Qt::MouseButton button)
    {
        QPoint p = InsideBox();
        MoveTo(p);
        QTest::mousePress(c_.EditPaintBox, button, {}, p);
        model_.PointerPress();
        std::string path = Text(p);
        const int steps = Uniform(1, 12);
        for (int i = 0; i < steps; ++i) {
            if (Coin(7)) {
                path += " [" + KeyWhileDrawing() + "]";
                continue;
            }
            p = Coin(5) ? AroundBox() : InsideBox();
            QTest::mouseMove(c_.EditPaintBox, p);
            CountPaint([&] { ModelMove(p); });
            path += " " + Text(p);
        }
        QTest::mouseRelease(c_.EditPaintBox, button, {}, p);
        CountPaint([&] { ModelRelease(button == Qt::LeftButton && InBox(p)); });
        Log(std::string(button == Qt::LeftButton ? "drag " : "right drag ") + path);
    }

    // A key pressed while a mouse button is held on the edit box.
    std::string KeyWhileDrawing()
    {
        switch (Uniform(0, 4)) {
        case 0: DigitPen(); return "digit";
        case 1: Scroll(); return "scroll";
        case 2: UndoKey(); return "undo";
        case 3: SwitchSet(); return "switch set";
        default: ToggleItalic(false); return "italic";
        }
    }

    void PanelPen()
    {
        const int panel = Uniform(0, 9);
        QTest::mouseClick(c_.Panels[std::size_t(panel)], Qt::LeftButton);
        model_.PickPen(panel);
        Log("panel " + std::to_string(panel + 1));
    }

    void DigitPen()
    {
        const int digit = Uniform(0, 9);
        QTest::keyClick(&form_, Qt::Key(Qt::Key_0 + digit));
        model_.PickPen(digit == 0 ? 9 : digit - 1);
        Log("digit " + std::to_string(digit));
    }

    void Scroll()
    {
        // The scroll bar's keys: Left and Right one column, Page Up and
        // Page Down ten (Page Down goes right), or to either end.
        struct TScrollKey {
            Qt::Key Key;
            int Step;  // columns; Home and End go to the ends
            const char* Name;
        };
        static const TScrollKey keys[] = {{Qt::Key_Right, 1, "right"},   {Qt::Key_Left, -1, "left"},
                                          {Qt::Key_PageDown, 10, "pgdn"}, {Qt::Key_PageUp, -10, "pgup"},
                                          {Qt::Key_Home, 0, "home"},     {Qt::Key_End, 0, "end"}};
        const TScrollKey& k = keys[std::size_t(Coin(8) ? Uniform(4, 5) : Uniform(0, 3))];
        const bool toEnd = k.Step == 0;
        const int repeat = toEnd ? 1 : Uniform(1, 40);
        for (int i = 0; i < repeat; ++i) {
            QTest::keyClick(c_.ScrollBar1, k.Key);
            model_.ScrollTo(!toEnd ? model_.CurPos + k.Step : k.Key == Qt::Key_Home ? 0 : model_.ScrollMax());
        }
        Log(std::string("scroll ") + k.Name + " x" + std::to_string(repeat));
    }

    void UndoKey()
    {
        QTest::keyClick(&form_, Qt::Key_Z, Qt::ControlModifier);
        model_.Undo();
        Log("undo");
    }

    void RedoKey()
    {
        if (Coin(2))
            QTest::keyClick(&form_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(&form_, Qt::Key_Y, Qt::ControlModifier);
        model_.Redo();
        Log("redo");
    }

    void SwitchSet()
    {
        // Mostly toward the other set; sometimes past the end of the list,
        // which selects nothing new.
        const bool down = Coin(5) ? model_.ActiveSet == 1 : model_.ActiveSet == 0;
        QTest::keyClick(c_.FontSetCombobox, down ? Qt::Key_Down : Qt::Key_Up);
        // Past the end of the list the selector's item stays: no change.
        if ((down ? 1 : 0) != model_.ActiveSet)
            model_.SelectSet(down ? 1 : 0);
        Log(down ? "selector down" : "selector up");
    }

    void ToggleItalic(bool byMouse)
    {
        if (byMouse)
            QTest::mouseClick(c_.CheckBox1, Qt::LeftButton);
        else
            QTest::keyClick(c_.CheckBox1, Qt::Key_Space);
        model_.ToggleItalic();
        Log(byMouse ? "italic click" : "italic space");
    }

    void Save()
    {
        if (Coin(10)) {
            dialogs_.SaveAnswers.push_back(std::nullopt);
            QTest::mouseClick(c_.Button3, Qt::LeftButton);
            model_.BeginSave();
            Log("save cancelled");
            return;
        }
        // A seed's run depends on the order of the draws: the way, then
        // the file.
        const bool byMenu = Coin(3);
        SaveTo(SavePath(), byMenu);
    }

    bool SaveTo(const QString& path, bool byMenu)
    {
        const std::optional<std::vector<std::uint8_t>> old = Contents(path);
        dialogs_.SaveAnswers.push_back(path);
        if (byMenu)
            c_.SaveROM1->trigger();
        else
            QTest::mouseClick(c_.Button3, Qt::LeftButton);
        model_.BeginSave();
        Log("save " + path.toStdString());

        if (model_.HasUncoded()) {
            // A colour without a code: the save is refused and the file
            // stays as it was.
            CountRefusedSave();
            ++expectedErrors_;
            const QStringList errors = dialogs_.Errors;
            if (errors.size() != expectedErrors_)
                return Fail("a save with an uncoded colour showed " + std::to_string(errors.size()) + " errors, not "
                            + std::to_string(expectedErrors_));
            const std::string text = errors.back().toStdString();
            if (!NamesUncodedPixel(text))
                return Fail("unexpected error text for a refused save: " + text);
            return Unchanged(path, old);
        }
        if (!QFile::exists(path))
            return Fail("the save wrote no file " + path.toStdString());
        return SavedAsExpected(path, model_.ExpectedRom(original_, release_));
    }

    void Export()
    {
        if (Coin(10)) {
            dialogs_.SaveAnswers.push_back(std::nullopt);
            c_.ExportBMP1->trigger();
            Log("export cancelled");
            return;
        }
        const QString path = ExportPath();
        dialogs_.SaveAnswers.push_back(path);
        c_.ExportBMP1->trigger();
        model_.Export();
        Log("export " + path.toStdString());
        CheckExportFile(path);
    }

    void Import()
    {
        const int choice = Uniform(0, 9);
        if (choice == 0) {
            dialogs_.OpenAnswers.push_back(std::nullopt);
            c_.ImportBMP1->trigger();
            Log("import cancelled");
            return;
        }
        if (choice <= 4 && !exports_.empty()) {
            ImportAnExport();
            return;
        }
        // A new picture, now and then with a colour no code has.
        const auto [width, height] = NewPictureSize();
        ImportInAnyFormat(RandomPicture(width, height, Coin(16)));
    }

    // Imports the picture in a format drawn after its pixels.
    void ImportInAnyFormat(TInkPicture picture) { ImportPicture(std::move(picture), TPictureFormat(Uniform(0, 2))); }

    void ImportFile(const QString& path, const TInkPicture& picture) override
    {
        dialogs_.OpenAnswers.push_back(path);
        c_.ImportBMP1->trigger();
        model_.Import(picture);
        Log("import " + path.toStdString() + " " + std::to_string(picture.Width) + "x"
            + std::to_string(picture.Height));
        // An import of a picture of another size than 392 x 14 says what it
        // took, and one that leaves colours without a code says so, naming
        // the first such pixel: one message for both.
        const std::optional<TEditModel::TUncoded> p = model_.FirstUncoded();
        const bool otherSize = picture.Width != 392 || picture.Height != 14;
        if (p || otherSize)
            ++expectedMessages_;
        if (otherSize && dialogs_.Messages.size() == expectedMessages_
            && !dialogs_.Messages.back().startsWith(QStringLiteral("The picture is %1 x %2 pixels")
                                                        .arg(picture.Width)
                                                        .arg(picture.Height)))
            Fail("the message after importing a " + std::to_string(picture.Width) + " x "
                 + std::to_string(picture.Height) + " picture does not give its size: "
                 + dialogs_.Messages.back().toStdString());
        if (p) {
            const QStringList messages = dialogs_.Messages;
            const QString where = QStringLiteral("font set %1, column %2, row %3 ")
                                      .arg(p->Set == 0 ? QStringLiteral("Main") : QStringLiteral("Yellow"))
                                      .arg(p->Column)
                                      .arg(p->Row);
            if (messages.size() == expectedMessages_ && !messages.back().contains(where))
                Fail("the message after importing colours without a code does not name " + where.toStdString()
                     + ": " + messages.back().toStdString());
        }
    }

    void Reopen()
    {
        // Close ROM hides the edit box: a pointer resting on it has left it.
        if (PointerOverBox())
            model_.PointerLeave();
        // Changes not saved are asked about: the run drops them, as the
        // model's close does.
        if (model_.DocumentModified())
            dialogs_.UnsavedAnswers.push_back(TUnsavedAnswer::Discard);
        QTest::mouseClick(c_.Button2, Qt::LeftButton);
        model_.Close();
        if (!Check())
            return;
        dialogs_.OpenAnswers.push_back(lastRom_);
        QTest::mouseClick(c_.Button1, Qt::LeftButton);
        model_.Open(ReadFile(lastRom_), release_);
        Log("close, open " + lastRom_.toStdString());
    }

    // ---- checks ------------------------------------------------------------------
    bool Check() override
    {
        if (!CheckSession(form_.Session(), watch_, "the undo stack's",
                          {{c_.ScrollBar1->value(), model_.CurPos, "the scroll position"},
                           {c_.ScrollBar1->maximum(), model_.ScrollMax(), "the scroll maximum"},
                           {c_.FontSetCombobox->currentIndex(), model_.ActiveSet, "the selector's item"},
                           {c_.CheckBox1->isChecked(), model_.Italic, "the Italic tick"},
                           {form_.isWindowModified(), model_.DocumentModified(), "the title's modified mark"},
                           {long(dialogs_.Errors.size()), expectedErrors_, "the number of errors shown"},
                           {long(dialogs_.Messages.size()), expectedMessages_, "the number of messages shown"}}))
            return false;
        // The boxes show what the session's signals called for, and that is
        // what the session holds (the watch, in CheckSession, compares it
        // with a fresh drawing).
        if (!SameBox(c_.FontPaintBox, watch_.Overview(), "the overview")
            || !SameBox(c_.EditPaintBox, watch_.EditBox(), "the edit box"))
            return false;
        return true;
    }

    bool SameBox(TPaintBox32* box, const TBitmap32& drawn, const char* what)
    {
        if (box->width() != drawn.Width() || box->height() != drawn.Height())
            return Fail(std::string(what) + " is not of the window's size");
        const TBitmap32& shown = box->Buffer();
        if (shown == drawn)
            return true;
        std::string first;
        if (const int count = CountShownDifferences(shown, drawn, drawn.Width(), drawn.Height(), &first); count > 0)
            return Fail(std::to_string(count) + " pixels of " + what
                        + " are not what the session's signals drew, the first at (" + first + ")");
        return true;
    }

    static std::string Text(QPoint p) { return Pair(p.x(), p.y()); }

    TMainForm& form_;
    TScriptedDialogs& dialogs_;
    std::vector<std::uint8_t> original_;
    TSessionWatch watch_{form_.Session()};  // after form_, whose session it watches

    TWindowControls c_;

    int expectedErrors_ = 0, expectedMessages_ = 0;
};
