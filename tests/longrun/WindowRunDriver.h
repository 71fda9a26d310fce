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
// modified mark and the document and edit-box tool behind it are compared
// with the model, and the two paint boxes with the pictures their signals
// call for;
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

// The run's operations: one row of the shared table (Operations.h) made
// by the hand, drawn by its window weight, or a group of rows, or a command.
enum class TRunOp {
    Edit,       // one row: pointer moves, leaving the box, pens, scroll keys, undo and redo keys, selector, Italic
    Click,      // move, then a primary click on the edit box
    Drag,       // primary button held over several moves, keys on the way
    RightDrag,  // the same with the secondary button
    Save,       // Save ROM, by button or menu; sometimes cancelled
    Export,     // Export BMP; sometimes cancelled
    Import,     // Import BMP of an earlier export or a new picture
    Reopen,     // Close ROM, then Open ROM of the last saved file
    Count
};

inline const char* RunOpName(TRunOp op)
{
    static const char* const names[] = {"edit", "click", "drag", "right drag", "save", "export", "import",
                                        "close+open"};
    return names[int(op)];
}

class TLongRunDriver final : public TRunBase<TRunOp>, private TWindowHand {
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
        return EveryEditRan(&TEditOperation::WindowWeight);
    }

private:
    // Commands come up more often than a hand would make them: the run is
    // short, and the wiring of each is what it checks.
    static constexpr TWeights Weights = {88, 22, 18, 4, 8, 6, 6, 4};

    void Perform(TRunOp op) override
    {
        switch (op) {
        case TRunOp::Edit: Edit(DrawEditOperation(Source(), &TEditOperation::WindowWeight)); break;
        case TRunOp::Click: ClickBox(); break;
        case TRunOp::Drag: Drag(Qt::LeftButton); break;
        case TRunOp::RightDrag: Drag(Qt::RightButton); break;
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

    bool InBox(QPoint p) const { return c_.EditPaintBox->rect().contains(p); }

    // ---- the shared editing operations --------------------------------------------
    // One row of the table made by the hand's events; the model is told
    // when the window made it. Returns its log text.
    std::string Edit(const TEditOperation& op, const std::optional<TEditOperands>& given = std::nullopt,
                     bool log = true)
    {
        const TEditOperands o = given ? *given : op.Draw(Source());
        std::string text = DescribeEdit(op, o);
        switch (op.ThroughWindow(*this, o, Source())) {
        case TWindowResult::Done:
            CountPaint([&] { op.ToModel(model_, o); });
            CountEdit(op);
            break;
        case TWindowResult::Nothing:
            CountEdit(op);
            text += " (changes nothing)";
            break;
        case TWindowResult::Cannot:
            text += " (no such events)";
            break;
        }
        if (log)
            Log(text);
        return text;
    }

    std::string Edit(TEditOpId id, const std::optional<TEditOperands>& given = std::nullopt, bool log = true)
    {
        return Edit(EditOperation(id), given, log);
    }

    void ClickBox()
    {
        const TEditOperands cell = EditOperation(TEditOpId::Move).Draw(Source());
        const std::string at = Edit(TEditOpId::Move, cell, false);
        Edit(TEditOpId::Press, cell, false);
        TEditOperands release;
        release.Click = true;
        Edit(TEditOpId::Release, release, false);
        Log("click " + at + " at " + Text(point_));
    }

    // A move, a press where the pointer went, moves with keys now and then
    // on the way, and the release; now and then the hand first takes back
    // what the press painted (the cell's former pen by its key, onto the
    // cell again).
    void Drag(Qt::MouseButton button)
    {
        const TEditOperands cell = EditOperation(TEditOpId::Move).Draw(Source());
        std::string path = Edit(TEditOpId::Move, cell, false);
        TEditOperands press = cell;
        press.Primary = button == Qt::LeftButton;
        const std::optional<int> takeBack = PanelTakingBack(press);
        path += " [" + Edit(TEditOpId::Press, press, false) + "]";
        if (takeBack && Coin(4)) {
            TEditOperands pen;
            pen.Value = *takeBack;
            path += " [" + Edit(TEditOpId::Pen, pen, false) + "]";
            path += " [" + Edit(TEditOpId::Move, cell, false) + " " + Text(point_) + "]";
        }
        for (int i = Uniform(1, 12); i > 0; --i) {
            const TEditOperation& op =
                Coin(7) ? DrawEditOperation(Source(), &TEditOperation::WindowWeight) : EditOperation(TEditOpId::Move);
            path += " [" + Edit(op, std::nullopt, false) + " " + Text(point_) + "]";
        }
        // A primary release inside the box is a click, which paints first.
        TEditOperands release;
        release.Click = button == Qt::LeftButton && InBox(point_);
        path += " [" + Edit(TEditOpId::Release, release, false) + "]";
        Log(std::string(button == Qt::LeftButton ? "drag " : "right drag ") + path);
    }

    // ---- the hand ------------------------------------------------------------------
    bool ButtonHeld() const override { return held_ != Qt::NoButton; }
    bool PointerOverBox() const override { return InBox(c_.EditPaintBox->mapFromGlobal(QCursor::pos())); }
    int ScrollValue() const override { return c_.ScrollBar1->value(); }
    int ScrollMaximum() const override { return c_.ScrollBar1->maximum(); }
    int SelectorIndex() const override { return c_.FontSetCombobox->currentIndex(); }
    bool ItalicTicked() const override { return c_.CheckBox1->isChecked(); }

    void MoveToCell(int column, int row) override
    {
        // A point of the cell in the window's 500 x 300 box, never where
        // the pointer already is (that makes no event), never (0, 0) (QTest
        // takes it for the widget's centre).
        QPoint p;
        do {
            std::vector<int> ys;
            for (int y = 0; y < c_.EditPaintBox->height(); ++y)
                if (TEditModel::CellRow(y) == row)
                    ys.push_back(y);
            p = QPoint(column * 50 + Uniform(0, 49), ys[std::size_t(Uniform(0, int(ys.size()) - 1))]);
            // A drag may leave the box past an edge cell; its moves still
            // reach the box, at the nearest cell.
            if (ButtonHeld() && Coin(5)) {
                if (column == 0)
                    p.setX(-Uniform(1, 80));
                else if (column == 9)
                    p.setX(c_.EditPaintBox->width() + Uniform(0, 79));
                else if (row == 0)
                    p.setY(-Uniform(1, 60));
                else if (row == 6)
                    p.setY(c_.EditPaintBox->height() + Uniform(0, 59));
            }
        } while (p.isNull() || QCursor::pos() == c_.EditPaintBox->mapToGlobal(p));
        QTest::mouseMove(c_.EditPaintBox, p);
        point_ = p;
    }

    void MoveAway() override
    {
        if (Coin(2))
            QTest::mouseMove(c_.FontPaintBox, QPoint(Uniform(0, c_.FontPaintBox->width() - 1), Uniform(0, c_.FontPaintBox->height() - 1)));
        else
            QTest::mouseMove(c_.Panels[std::size_t(Uniform(0, 9))], QPoint(Uniform(0, 49), Uniform(0, 49)));
        point_ = c_.EditPaintBox->mapFromGlobal(QCursor::pos());
    }

    void PressCell(int column, int row, bool primary) override
    {
        if (!PointerOverBox() || TEditModel::CellColumn(point_.x()) != column || TEditModel::CellRow(point_.y()) != row)
            MoveToCell(column, row);
        held_ = primary ? Qt::LeftButton : Qt::RightButton;
        QTest::mousePress(c_.EditPaintBox, held_, {}, point_);
    }

    void ReleaseBox() override
    {
        QTest::mouseRelease(c_.EditPaintBox, held_, {}, point_);
        held_ = Qt::NoButton;
    }

    void ClickPanel(int panel) override { QTest::mouseClick(c_.Panels[std::size_t(panel)], Qt::LeftButton); }
    void ClickItalicBox() override { QTest::mouseClick(c_.CheckBox1, Qt::LeftButton); }

    void Key(TControl control, Qt::Key key, Qt::KeyboardModifiers modifiers) override
    {
        QWidget* target = &form_;
        switch (control) {
        case TControl::Window: break;
        case TControl::ScrollBar: target = c_.ScrollBar1; break;
        case TControl::Selector: target = c_.FontSetCombobox; break;
        case TControl::ItalicBox: target = c_.CheckBox1; break;
        }
        QTest::keyClick(target, key, modifiers);
    }

    void Save()
    {
        if (Coin(10)) {
            dialogs_.SaveAnswers.push_back(std::nullopt);
            QTest::mouseClick(c_.Button3, Qt::LeftButton);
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
        // Close ROM lets go of the pointer (the model's close does too).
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
        if (!CheckSession(form_.Tool(), watch_, "the undo stack's",
                          {{c_.ScrollBar1->value(), model_.CurPos, "the scroll position"},
                           {c_.ScrollBar1->maximum(), model_.ScrollMax(), "the scroll maximum"},
                           {c_.FontSetCombobox->currentIndex(), model_.ActiveSet, "the selector's item"},
                           {c_.CheckBox1->isChecked(), model_.Italic, "the Italic tick"},
                           {form_.isWindowModified(), model_.DocumentModified(), "the title's modified mark"},
                           {long(dialogs_.Errors.size()), expectedErrors_, "the number of errors shown"},
                           {long(dialogs_.Messages.size()), expectedMessages_, "the number of messages shown"}}))
            return false;
        // The boxes show what the signals called for, and that is what the
        // document and the tool hold (the watch, in CheckSession, compares it
        // with a fresh drawing).
        // While the edit box has the keyboard it also shows the focus frame
        // and the cell cursor over what the signals drew.
        TBitmap32 editBox = watch_.EditBox();
        if (c_.EditPaintBox->hasFocus())
            AddExpectedKeyboardMarks(editBox, {form_.Tool().CursorX(), form_.Tool().CursorY()}, editBox.Width(),
                                     editBox.Height());
        if (!SameBox(c_.FontPaintBox, watch_.Overview(), "the overview") || !SameBox(c_.EditPaintBox, editBox, "the edit box"))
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
                        + " are not what the signals drew, the first at (" + first + ")");
        return true;
    }

    static std::string Text(QPoint p) { return Pair(p.x(), p.y()); }

    TMainForm& form_;
    TScriptedDialogs& dialogs_;
    std::vector<std::uint8_t> original_;
    TSessionWatch watch_{form_.Tool()};  // after form_, whose document and tool it watches

    TWindowControls c_;
    Qt::MouseButton held_ = Qt::NoButton;  // the button held since a press on the edit box
    QPoint point_;                         // where the pointer last went, in the edit box's pixels

    int expectedErrors_ = 0, expectedMessages_ = 0;
};
