// A seeded random editing session driven through the edit-box tool's and the
// document's operations directly, with no window, and checked after every
// operation against the plain model (TEditModel) and against a watch over
// their signals (TSessionWatch). Shared by the bounded run in the editor
// tests and the standalone qfe-longrun tool; header-only so that both build
// it without another library. What it has in common with the window run
// (drawing the operations, the failure and its log, the model checks, the
// checks of saved and exported files) is in RunBase.h.
//
// The operations are grouped as the window calls them (a click is a move, a
// press, a click and a release; a drag is a press, moves and a release, with
// set switches, italic toggles, scrolls, pens and ignored undos on the way;
// now and then a press lands on another cell than the pointer's last, as a
// fast hand's does), and the commands go through the files a user's would:
// every save is compared byte for byte with the ROM file the model
// predicts, in the layout the ROM was opened in; every export with the
// model's picture; refused opens, failed saves and unreadable pictures must
// change nothing. Now and then the whole history is undone, which must give
// back the fonts as opened.
#pragma once

#include "RunBase.h"

#include "fontdata/Errors.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The ROM a run opens.
struct TSessionRunRom {
    const TRelease& (*Release)();
    bool CopierDump = false;     // a copier's interleaved dump rather than the plain image
    bool ValidChecksum = false;  // the header checksum matches (saves then keep it valid)
};

// The run's operations: one row of the shared table (Operations.h), drawn
// by its session weight, or a group of rows, or a command.
enum class TSessionOp {
    Edit,       // one row of the table: a move, a leave, a pen, a scroll, an undo, a set, a view...
    Click,      // move, press, release with a click
    Drag,       // press, moves with other rows on the way, release (a click when it ends inside)
    RightDrag,  // the same with a button that makes no click
    UndoBurst,  // several undos, then some redos
    Save,       // sometimes cancelled, sometimes into a missing folder
    Export,     // the same
    Import,     // an export, a new picture, the document's own picture, or an unreadable file
    Reopen,     // close, sometimes refused opens, open the last saved file
    UndoAll,    // undo every step done (the fonts as opened), sometimes redo them all
    Count
};

inline const char* SessionOpName(TSessionOp op)
{
    static const char* const names[] = {"edit", "click", "drag", "right drag", "undo burst", "save",
                                        "export", "import", "close+open", "undo all"};
    return names[int(op)];
}

class TSessionRunDriver final : public TRunBase<TSessionOp> {
public:
    TSessionRunDriver(const QString& folder, const TSessionRunRom& rom, std::uint32_t seed)
        : TRunBase(folder, rom.Release(), seed, Weights, 24), rom_(rom)
    {
    }

    long FailedSaves() const { return failedSaves_; }
    long ImportSteps() const { return importSteps_; }
    long ImportsWithoutStep() const { return importsWithoutStep_; }
    long RefusedOpens() const { return refusedOpens_; }
    long UndoAllChecks() const { return undoAllChecks_; }
    long DeepestHistory() const { return deepestHistory_; }
    const TDocument& Document() const { return doc_; }

    // Writes the run's ROM file and opens it.
    bool Start()
    {
        std::vector<std::uint8_t> plain = MakeRom(release_, DefaultRomSize, seed_);
        SetHeaderChecksum(plain, rom_.ValidChecksum);
        lastRom_ = folder_ + QStringLiteral("/start.rom");
        WriteBytes(lastRom_.toStdString(), FileBytes(plain));
        Log("open " + lastRom_.toStdString());
        return OpenLastRom() && Check();
    }

    // Ends the run: a save that must hold exactly the model's pixels (after
    // importing a clean picture when a set holds a colour without a code),
    // then the whole history undone.
    bool Finish()
    {
        if (Failed())
            return false;
        if (model_.Drawing)
            Edit(TEditOpId::Release);
        if (model_.HasUncoded())
            ImportPicture(RandomPicture(392, 14, false), TPictureFormat::Bmp32);
        if (!Check() || !SaveTo(folder_ + QStringLiteral("/final.rom")) || !Check())
            return false;
        if (!QFile::exists(folder_ + QStringLiteral("/final.rom")))
            return Fail("the final save wrote no file");
        return UndoEverything(false) && Check() && EveryEditRan(&TEditOperation::SessionWeight);
    }

private:
    static constexpr TWeights Weights = {60, 18, 14, 2, 3, 3, 2, 3, 1, 1};

    void Perform(TSessionOp op) override
    {
        switch (op) {
        case TSessionOp::Edit: Edit(DrawEditOperation(Source(), &TEditOperation::SessionWeight)); break;
        case TSessionOp::Click: Click(); break;
        case TSessionOp::Drag: Drag(true); break;
        case TSessionOp::RightDrag: Drag(false); break;
        case TSessionOp::UndoBurst: UndoBurst(); break;
        case TSessionOp::Save: Save(); break;
        case TSessionOp::Export: Export(); break;
        case TSessionOp::Import: Import(); break;
        case TSessionOp::Reopen: Reopen(); break;
        case TSessionOp::UndoAll: UndoAll(); break;
        case TSessionOp::Count: break;
        }
        deepestHistory_ = std::max(deepestHistory_, long(model_.History.size()));
    }

    // ---- operations ----------------------------------------------------------------
    // One row of the table, to the editor and the model, with operands
    // drawn or given; returns its log text.
    std::string Edit(const TEditOperation& op, const std::optional<TEditOperands>& given = std::nullopt,
                     bool log = true)
    {
        const TEditOperands o = given ? *given : op.Draw(Source());
        CountPaint([&] {
            op.ToEditor(tool_, o);
            op.ToModel(model_, o);
        });
        CountEdit(op);
        std::string text = DescribeEdit(op, o);
        if (log)
            Log(text);
        return text;
    }

    std::string Edit(TEditOpId id, const std::optional<TEditOperands>& given = std::nullopt, bool log = true)
    {
        return Edit(EditOperation(id), given, log);
    }

    void Click()
    {
        const TEditOperands cell = EditOperation(TEditOpId::Move).Draw(Source());
        const std::string at = Edit(TEditOpId::Move, cell, false);
        Edit(TEditOpId::Press, cell, false);
        TEditOperands release;
        release.Click = true;
        Edit(TEditOpId::Release, release, false);
        Log("click: " + at);
    }

    // A move, a press (mostly on the cell moved to, now and then straight
    // on another), then moves, and now and then another row (a pen, a
    // scroll, an undo or redo, which waits, a set or view switch), then the
    // release.
    void Drag(bool primary)
    {
        const TEditOperands cell = EditOperation(TEditOpId::Move).Draw(Source());
        std::string path = Edit(TEditOpId::Move, cell, false);
        TEditOperands press = Coin(4) ? EditOperation(TEditOpId::Press).Draw(Source()) : cell;
        press.Primary = primary;
        const std::optional<int> takeBack = PanelTakingBack(press);
        path += " [" + Edit(TEditOpId::Press, press, false) + "]";
        if (takeBack && Coin(4)) {
            // The hand takes back what the press painted: the cell's former
            // pen, onto the cell again. A stroke that leaves every pixel as
            // it found it is no step.
            TEditOperands pen;
            pen.Value = *takeBack;
            path += " [" + Edit(TEditOpId::Pen, pen, false) + "]";
            path += " [" + Edit(TEditOpId::Move, press, false) + "]";
        }
        for (int i = Uniform(1, 12); i > 0; --i) {
            const TEditOperation& op =
                Coin(7) ? DrawEditOperation(Source(), &TEditOperation::SessionWeight) : EditOperation(TEditOpId::Move);
            path += " [" + Edit(op, std::nullopt, false) + "]";
        }
        // A primary release inside the box is a click, which paints the
        // hover cell once more.
        TEditOperands release;
        release.Click = primary && !Coin(5);
        path += " [" + Edit(TEditOpId::Release, release, false) + "]";
        Log(std::string(primary ? "drag " : "right drag ") + path);
    }

    void UndoBurst()
    {
        const int undos = Uniform(2, 8), redos = Uniform(0, undos);
        for (int i = 0; i < undos; ++i)
            Edit(TEditOpId::Undo, std::nullopt, false);
        for (int i = 0; i < redos; ++i)
            Edit(TEditOpId::Redo, std::nullopt, false);
        Log("undo x" + std::to_string(undos) + ", redo x" + std::to_string(redos));
    }

    // Runs a document command that may throw the editor's error; returns the
    // error's text, or nothing.
    template <class F>
    std::optional<std::string> Command(F&& command)
    {
        try {
            command();
        } catch (const EEditorError& e) {
            return std::string(e.what());
        }
        return std::nullopt;
    }

    void Save()
    {
        if (Coin(10)) {
            Log("save cancelled");
            return;
        }
        if (Coin(12)) {
            // A folder that does not exist: the write fails, the document
            // stays as modified as it was.
            const QString path = folder_ + QStringLiteral("/missing/save.rom");
            const std::optional<std::string> error = Command([&] { doc_.SaveRom(path); });
            Log("save into a missing folder");
            if (!error)
                Fail("a save into a missing folder succeeded");
            else if (QFile::exists(path))
                Fail("a failed save left a file");
            else if (model_.HasUncoded()) {
                // The pixel without a code stops the save before the file
                // is tried.
                CountRefusedSave();
                if (!NamesUncodedPixel(*error))
                    Fail("unexpected error text for a refused save: " + *error);
            } else
                ++failedSaves_;
            return;
        }
        SaveTo(SavePath());
    }

    bool SaveTo(const QString& path)
    {
        const std::optional<std::vector<std::uint8_t>> old = Contents(path);
        const std::optional<std::string> error = Command([&] { doc_.SaveRom(path); });
        Log("save " + path.toStdString());
        if (model_.HasUncoded()) {
            // A colour without a code: the save is refused, the file stays
            // as it was and the document as modified as it was.
            CountRefusedSave();
            if (!error)
                return Fail("a save of a set holding a colour without a code succeeded");
            if (!NamesUncodedPixel(*error))
                return Fail("unexpected error text for a refused save: " + *error + "; expected it to begin with "
                            + model_.RefusalTextStart());
            return Unchanged(path, old);
        }
        if (error)
            return Fail("the save failed: " + *error);
        return SavedAsExpected(path, FileBytes(model_.ExpectedRom(openedPlain_, release_)));
    }

    void Export()
    {
        if (Coin(10)) {
            Log("export cancelled");  // the dialog was cancelled: nothing happens
            return;
        }
        const bool missingFolder = Coin(12);
        const QString path = missingFolder ? folder_ + QStringLiteral("/missing/export.bmp") : ExportPath();
        const std::optional<std::string> error = Command([&] { doc_.ExportBmp(path); });
        Log("export " + path.toStdString());
        if (missingFolder) {
            if (!error)
                Fail("an export into a missing folder succeeded");
            return;
        }
        if (error) {
            Fail("the export failed: " + *error);
            return;
        }
        CheckExportFile(path);
    }

    void Import()
    {
        const int choice = Uniform(0, 11);
        if (choice == 0) {
            Log("import cancelled");
            return;
        }
        if (choice == 1) {
            // A file that is no picture, or none at all: refused, nothing changes.
            const bool missing = Coin(2);
            const QString path = folder_ + (missing ? QStringLiteral("/missing.bmp") : QStringLiteral("/broken.bmp"));
            if (!missing)
                WriteBytes(path.toStdString(), {'B', 'M', 1, 2, 3});
            const std::optional<std::string> error = Command([&] { doc_.ImportBmp(path); });
            Log("import of an unreadable " + path.toStdString());
            if (!error)
                Fail("an unreadable picture was imported");
            return;
        }
        if (choice <= 4 && !exports_.empty()) {
            ImportAnExport();
            return;
        }
        if (choice <= 7) {
            // The document's own picture, now and then with a few pixels
            // changed: mostly an import that changes nothing, so no step.
            TInkPicture picture = model_.ExchangePicture();
            if (Coin(2))
                for (int i = Uniform(1, 3); i > 0; --i)
                    picture.At(Uniform(0, 391), Uniform(0, 13)) = Palette[std::size_t(Uniform(0, 9))].Code;
            ImportPicture(picture, Coin(2) ? TPictureFormat::Bmp32 : TPictureFormat::Png);
            return;
        }
        // A new picture, now and then with a colour no code has. A seed's
        // run depends on the order of the draws: size, format, pixels.
        const auto [width, height] = NewPictureSize();
        const TPictureFormat format = TPictureFormat(Uniform(0, 2));
        ImportPicture(RandomPicture(width, height, Coin(16)), format);
    }

    void ImportFile(const QString& path, const TInkPicture& picture) override
    {
        const std::size_t indexBefore = model_.HistoryIndex;
        const std::optional<std::string> error = Command([&] { doc_.ImportBmp(path); });
        Log("import " + path.toStdString() + " " + std::to_string(picture.Width) + "x"
            + std::to_string(picture.Height));
        if (error) {
            Fail("the import failed: " + *error);
            return;
        }
        model_.Import(picture);
        if (model_.HistoryIndex == indexBefore + 1)
            ++importSteps_;
        else
            ++importsWithoutStep_;
    }

    void Reopen()
    {
        if (Coin(4)) {
            // Open ROM while a ROM is open does nothing.
            const std::optional<std::string> error = Command([&] {
                if (doc_.OpenRom(lastRom_))
                    Fail("Open ROM while editing gave an outcome");
            });
            if (error)
                Fail("Open ROM while editing threw: " + *error);
            if (!Check())
                return;
        }
        doc_.CloseRom();
        model_.Close();
        Log("close");
        if (!Check())
            return;
        if (Coin(2) && !RefusedOpen())
            return;
        Log("open " + lastRom_.toStdString());
        OpenLastRom();
    }

    // A file that is refused: it must leave everything as it was.
    bool RefusedOpen()
    {
        const QString path = folder_ + QStringLiteral("/refused.rom");
        std::string kind;
        bool wrongRom = false;
        switch (Uniform(0, 2)) {
        case 0: {
            // An image of no known release.
            std::vector<std::uint8_t> other = MakeRom(release_, 4096, seed_ + 1);
            other[SerialOffset] ^= 0x55;
            WriteBytes(path.toStdString(), other);
            kind = "of no release";
            wrongRom = true;
            break;
        }
        case 1:
            // A known serial, cut short before the fonts.
            WriteBytes(path.toStdString(), MakeRom(release_, std::size_t(release_.MainFontOffset) + 100, seed_ + 2));
            kind = "cut short";
            break;
        default:
            QFile::remove(path);
            kind = "missing";
            break;
        }
        const TFontData before = doc_.Fonts();
        std::optional<TLoadOutcome> outcome;
        const std::optional<std::string> error = Command([&] { outcome = doc_.OpenRom(path); });
        Log("open a file " + kind);
        ++refusedOpens_;
        if (wrongRom ? outcome != TLoadOutcome::WrongRom || error.has_value() : !error.has_value())
            return Fail("a ROM file " + kind + " was not refused as it should be");
        if (doc_.Editing())
            return Fail("a refused open entered the editing state");
        const TFontData& after = doc_.Fonts();
        if (after.RomImage() != before.RomImage() || after.OpenedImage() != before.OpenedImage()
            || after.FontOffset(FontSet::Main) != before.FontOffset(FontSet::Main) || after.FontOffset(FontSet::Yellow) != before.FontOffset(FontSet::Yellow)
            || after.RomSerial() != before.RomSerial() || after.Layout() != before.Layout()
            || after.CopierHeader() != before.CopierHeader())
            return Fail("a refused open changed the image, its offsets or its layout");
        return Check();
    }

    bool OpenLastRom()
    {
        std::optional<TLoadOutcome> outcome;
        const std::optional<std::string> error = Command([&] { outcome = doc_.OpenRom(lastRom_); });
        if (error || outcome != TLoadOutcome::Loaded)
            return Fail("opening " + lastRom_.toStdString() + " failed" + (error ? ": " + *error : std::string()));
        const std::vector<std::uint8_t> bytes = ReadFile(lastRom_);
        openedPlain_ = rom_.CopierDump ? UndumpCopierDump(bytes) : bytes;
        model_.Open(openedPlain_, release_);
        return true;
    }

    void UndoAll() { UndoEverything(Coin(2)); }

    // Undoes every step done: the document is then the fonts as opened.
    // Then, when asked, redoes those steps, which gives the document back.
    bool UndoEverything(bool redo)
    {
        if (model_.Drawing)
            Edit(TEditOpId::Release);
        const TInkFonts before = model_.Fonts;
        const std::size_t steps = model_.HistoryIndex;
        while (model_.HistoryIndex > 0)
            Edit(TEditOpId::Undo, std::nullopt, false);
        Log("undo all " + std::to_string(steps) + " steps");
        ++undoAllChecks_;
        if (model_.Fonts != model_.OpenedFonts)
            return Fail("the model's undo of every step did not give back the fonts as opened");
        if (!SameInks(doc_.Pixels(FontSet::Main), model_.OpenedFonts[0], "Main after undoing every step")
            || !SameInks(doc_.Pixels(FontSet::Yellow), model_.OpenedFonts[1],
                         "Yellow after undoing every step")
            || !Check())
            return false;
        if (!redo)
            return true;
        while (model_.HistoryIndex < steps)
            Edit(TEditOpId::Redo, std::nullopt, false);
        Log("redo them all");
        if (model_.Fonts != before)
            return Fail("the model's redo of every step did not give the document back");
        return Check();
    }

    // ---- checks ------------------------------------------------------------------
    bool Check() override
    {
        return CheckSession(tool_, watch_, "the history's", {{doc_.CurPosMax(), model_.ScrollMax(), "CurPosMax"}});
    }

    // The file bytes of a plain image in the run's layout. A copier dump
    // keeps its header, which comes from the seed.
    std::vector<std::uint8_t> FileBytes(const std::vector<std::uint8_t>& plain) const
    {
        return rom_.CopierDump ? MakeCopierDump(plain, seed_) : plain;
    }

    TSessionRunRom rom_;
    TDocument doc_;
    TEditBoxTool tool_{doc_};
    TSessionWatch watch_{tool_};

    std::vector<std::uint8_t> openedPlain_;  // the plain image of the file last opened
    long failedSaves_ = 0, importSteps_ = 0, importsWithoutStep_ = 0, refusedOpens_ = 0, undoAllChecks_ = 0;
    long deepestHistory_ = 0;
};
