// Fuzzes the editing session: the input is a sequence of the operations a
// window runs on the edit-box tool (TEditBoxTool) and the document
// (TDocument) under it, and after each one they must hold:
//
//   * CurPos within 0 .. CurPosMax, the strip of its set's and view's size,
//     and the views drawn on the signals (as TMainForm's MakeCursor and
//     MakeEditBox draw them on the same signals) equal to a fresh drawing of
//     the state, the pen's preview included; the set, view, position and
//     modified mark last announced equal to what the document holds
//     (TSessionWatch);
//   * the history's index within its count, a stroke open exactly while the
//     tool holds a button, and an import one step when it changed a pixel
//     of the document and none when it did not;
//   * a save of fonts that hold only coded colours succeeds, and the file,
//     opened again, holds the same codes; a save of fonts with a colour
//     without a code is refused and leaves the file as it was;
//   * an export holds the fonts as the export saw them;
//   * undoing every step done gives back the fonts as they were opened, and
//     redoing those steps gives back the document (checked on "undo all",
//     before each close and at the end of the input).
//
// Input: byte 0 picks the ROM (bit 0: release G rather than MK; bit 1: a
// valid header checksum; bits 2 and 3 both set: a copier's interleaved
// dump, which takes longer to open); the ROM is a generated image made once
// per process. Then operations, one byte each (its value modulo 32), some
// followed by operand bytes. The editing operations and their operands are
// the rows of the table the long runs share (tests/longrun/Operations.h),
// each with its share of the values; the commands that write or read whole
// files are the slow ones, and have one value each:
//
//    0-3 press c        4-11 move c         12-13 click      14-16 release
//     17 leave         18-19 scroll lo hi      20 pen p         21 select s
//     22 italic b      23-24 undo              25 redo          26 import ...
//     27 export           28 save              29 close, open   30 undo all
//     31 scroll by d
//
// An operand of up to 256 values is one byte modulo their count, of more
// two bytes, low first. press, move: c % 70, the cell column c % 10, row
// c / 10.
// scroll: to (lo | (hi & 1) << 8) - 16 (past both ends too). pen: p % 10.
// select: bit 0, 0 Main, 1 Yellow. italic: bit 0. scroll by: d - 128
// columns. import: a mode byte m, then (m % 4):
//   0  the document's own exchange picture (an import that changes nothing)
//   1  the same with k = next byte % 8 pixels changed: x lo, x hi, y, code
//   2  a picture of width next + 1 and height next % 20 + 1, its pixels the
//      colours of the codes of the following bytes (repeated as needed)
//   3  the same, each byte < 16 a code's colour, any other byte a colour
//      with no code
// The picture is written as a 32-bit BMP into the run's folder and
// imported from there. Operations past the 256th are ignored, and so are
// the slow commands (import, export, save, close and open, undo all) past
// the 12th of an input, so that no input runs for long.
//
// With FUZZ_SESSION_TRACE set in the environment, each operation is written
// to stderr as it runs, to turn a finding into a sequence to reproduce.
#include "FuzzCommon.h"

#include "longrun/Operations.h"

#include "editor/Document.h"
#include "editor/EditBoxTool.h"
#include "editor/WorkStrip.h"
#include "exchange/Exchange.h"
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"
#include "support/RomFactory.h"
#include "support/SessionWatch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int MaxOperations = 256;
constexpr int MaxSlowOperations = 12;

// Where the run writes its files; made once, removed at exit.
const QTemporaryDir& Folder()
{
    static const QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    return dir;
}

QString PathOf(const char* name)
{
    return Folder().filePath(QString::fromLatin1(name));
}

// The ROM file for the first input byte, written once.
QString RomFile(std::uint8_t byte)
{
    const int choice = (byte & 3) | ((byte & 12) == 12 ? 4 : 0);
    static std::array<QString, 8> files;
    QString& file = files[std::size_t(choice)];
    if (file.isEmpty()) {
        const TRelease& release = (choice & 1) ? ReleaseG() : ReleaseMK();
        std::vector<std::uint8_t> plain = MakeRom(release, DefaultRomSize, 100u + choice, TFontFill::AllCodes);
        SetHeaderChecksum(plain, (choice & 2) != 0);
        file = PathOf(("start-" + std::to_string(choice) + ".rom").c_str());
        WriteBytes(file.toStdString(), (choice & 4) ? MakeCopierDump(plain, std::uint32_t(choice)) : plain);
    }
    return file;
}

std::vector<std::uint8_t> FileBytes(const QString& path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

class TReader final : public TOperandSource {
public:
    TReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    int Draw(int lo, int hi) override
    {
        const int count = hi - lo + 1;
        const int v = count <= 256 ? Next() : Next() | Next() << 8;
        return lo + v % count;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

// The two sets' bitmaps, without the rest of a TFontData (the ROM image
// is large).
struct TFonts {
    TBitmap32 Main, Yellow;
    friend bool operator==(const TFonts&, const TFonts&) = default;
};

TFonts FontsOf(const TFontData& data)
{
    return {data.FontBitmap(FontSet::Main), data.FontBitmap(FontSet::Yellow)};
}

class TSessionRun {
public:
    explicit TSessionRun(const QString& rom) : rom_(rom) { Open(rom_); }

    void Run(TReader& in)
    {
        for (int n = 0; n < MaxOperations && !in.Empty(); ++n) {
            Operation(in);
            CheckInvariants();
        }
        UndoEverything();
    }

private:
    void Open(const QString& file)
    {
        std::optional<TLoadOutcome> outcome;
        try {
            outcome = doc_.OpenRom(file);
        } catch (const EEditorError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            FUZZ_CHECK(false && "a generated or saved ROM could not be opened");
        }
        FUZZ_CHECK(outcome == TLoadOutcome::Loaded);
        FUZZ_CHECK(doc_.Editing());
        FUZZ_CHECK(doc_.History()->count() == 0 && !doc_.Modified());
        FUZZ_CHECK(!tool_.HasHoverCell() && !tool_.Drawing());
        opened_ = FontsOf(doc_.Fonts());
    }

    // The document as a save would see it: both sets' pixels.
    TFonts Document() const { return FontsOf(doc_.Fonts()); }

    template <class... Ints>
    void Trace(const char* what, Ints... values)
    {
        static const bool on = std::getenv("FUZZ_SESSION_TRACE") != nullptr;
        if (!on)
            return;
        std::fprintf(stderr, "%s", what);
        (std::fprintf(stderr, " %d", int(values)), ...);
        const TDocument& ed = doc_;
        std::fprintf(stderr, "   [set %d, italic %d, pos %d, history %d/%d]\n", int(ed.ActiveFontSet()),
                     int(ed.ItalicMode()), ed.CurPos(), ed.History()->index(), ed.History()->count());
    }

    // The commands, which are this target's own; every other operation
    // byte names a row of the shared table.
    enum class TCommand { Import, Export, Save, Reopen, UndoAll };
    static constexpr int CommandsAt = 26;  // their byte values: 26-30

    struct TByteOp {
        const TEditOperation* Edit = nullptr;  // or a command
        TCommand Command = TCommand::Import;
    };

    // The operation of each byte value: the table's rows by their shares,
    // in table order, with the five commands at 26.
    static const std::vector<TByteOp>& ByteOps()
    {
        static const std::vector<TByteOp> ops = [] {
            std::vector<TByteOp> v;
            for (const TEditOperation& op : EditOperations)
                v.insert(v.end(), std::size_t(op.FuzzShare), TByteOp{&op});
            for (const TCommand c : {TCommand::Import, TCommand::Export, TCommand::Save, TCommand::Reopen,
                                     TCommand::UndoAll})
                v.insert(v.begin() + CommandsAt + int(c), TByteOp{nullptr, c});
            return v;
        }();
        return ops;
    }

    void Operation(TReader& in)
    {
        const std::vector<TByteOp>& ops = ByteOps();
        const TByteOp op = ops[in.Next() % ops.size()];
        if (op.Edit) {
            Edit(*op.Edit, in);
            return;
        }
        if (++slowOperations_ > MaxSlowOperations)
            return;  // its operand bytes, if any, are read as operations
        switch (op.Command) {
        case TCommand::Import: Import(in); break;
        case TCommand::Export:
            Trace("export");
            Export();
            break;
        case TCommand::Save:
            Trace("save");
            Save();
            break;
        case TCommand::Reopen:
            Trace("close, open");
            Reopen();
            break;
        case TCommand::UndoAll:
            Trace("undo all");
            UndoEverything();
            break;
        }
    }

    void Edit(const TEditOperation& op, TReader& in)
    {
        const TEditOperands o = op.Draw(in);
        const std::string text = DescribeEdit(op, o);
        Trace(text.c_str());
        const int index = doc_.History()->index();
        op.ToEditor(tool_, o);
        // Undo and redo wait while a button is held.
        if (&op == &EditOperation(TEditOpId::Undo) || &op == &EditOperation(TEditOpId::Redo))
            FUZZ_CHECK(!tool_.Drawing() || doc_.History()->index() == index);
    }

    void CheckInvariants()
    {
        const std::string difference = watch_.Check();
        if (!difference.empty()) {
            std::fprintf(stderr, "%s\n", difference.c_str());
            FUZZ_CHECK(difference.empty());
        }
        FUZZ_CHECK(doc_.Editing());
        FUZZ_CHECK(doc_.StrokeOpen() == tool_.Drawing());
        const QUndoStack& history = *doc_.History();
        FUZZ_CHECK(history.index() >= 0 && history.index() <= history.count());
        FUZZ_CHECK(doc_.Modified() == !history.isClean());
    }

    TBitmap32 Picture(TReader& in)
    {
        const int mode = in.Next() % 4;
        if (mode <= 1) {
            const TFonts document = Document();
            TBitmap32 picture = BuildExchangePicture(document.Main, document.Yellow);
            if (mode == 1)
                for (int k = in.Next() % 8; k > 0; --k) {
                    const int x = (in.Next() | in.Next() << 8) % ExchangeWidth, y = in.Next() % ExchangeHeight;
                    picture.SetPixel(x, y, GetColor(in.Next() % 16));
                }
            return picture;
        }
        const int width = in.Next() + 1, height = in.Next() % 20 + 1;
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 64 && !in.Empty(); ++i)
            bytes.push_back(in.Next());
        if (bytes.empty())
            bytes.push_back(0);
        TBitmap32 picture(width, height);
        for (int p = 0; p < width * height; ++p) {
            const std::uint8_t b = bytes[std::size_t(p) % bytes.size()];
            const TColor32 color =
                mode == 2 || b < 16 ? GetColor(b % 16) : Color32(b, std::uint8_t(b * 7), std::uint8_t(b * 13));
            picture.SetPixel(p % width, p / width, color);
        }
        return picture;
    }

    void Import(TReader& in)
    {
        const QString file = PathOf("picture.bmp");
        const TBitmap32 picture = Picture(in);
        Trace("import", picture.Width(), picture.Height());
        WriteBytes(file.toStdString(), EncodeBmp32(picture));
        const TFonts before = Document();
        const int count = doc_.History()->count(), index = doc_.History()->index();
        try {
            doc_.ImportBmp(file);
        } catch (const EEditorError&) {
            FUZZ_CHECK(false && "a 32-bit BMP of our own was refused");
        }
        FUZZ_CHECK(doc_.ActiveFontSet() == FontSet::Main && doc_.CurPos() == 0);
        // One step, or none when it left the document as it was; a stroke
        // that is open (a button held) does not matter.
        const int after = doc_.History()->index();
        if (Document() == before) {
            FUZZ_CHECK(after == index && doc_.History()->count() == count);
        } else {
            FUZZ_CHECK(after == index + 1 && doc_.History()->count() == after);
            FUZZ_CHECK(doc_.History()->undoText() == QStringLiteral("Import BMP"));
        }
    }

    void Export()
    {
        const QString file = PathOf("export.bmp");
        try {
            doc_.ExportBmp(file);
        } catch (const EEditorError&) {
            FUZZ_CHECK(false && "an export failed");
        }
        // The file holds the fonts as they are now.
        const TFontData& fonts = doc_.Fonts();
        FUZZ_CHECK(FileBytes(file)
                   == EncodeBmp32(BuildExchangePicture(fonts.FontBitmap(FontSet::Main), fonts.FontBitmap(FontSet::Yellow))));
    }

    void Save()
    {
        const QString file = PathOf("save.rom");
        const bool existed = QFile::exists(file);
        const std::vector<std::uint8_t> old = existed ? FileBytes(file) : std::vector<std::uint8_t>();
        const bool uncoded = !FindUncodedPixels(doc_.Fonts()).empty();
        bool refused = false;
        try {
            doc_.SaveRom(file);
        } catch (const EUncodedPixel&) {
            refused = true;
        } catch (const EEditorError&) {
            FUZZ_CHECK(false && "a save failed other than on a pixel without a code");
        }
        FUZZ_CHECK(refused == uncoded);
        if (refused) {
            // The file is as it was.
            FUZZ_CHECK(QFile::exists(file) == existed);
            FUZZ_CHECK(!existed || FileBytes(file) == old);
            return;
        }
        FUZZ_CHECK(!doc_.Modified());
        FUZZ_CHECK(doc_.RomPath() == file);
        saved_ = file;

        // Opened again, the file holds the same codes.
        TFontData reopened;
        FUZZ_CHECK(LoadFontFromImage(reopened, FileBytes(file)).Outcome == TLoadOutcome::Loaded);
        for (FontSet set : AllFontSets) {
            const TBitmap32& ours = doc_.Fonts().FontBitmap(set);
            const TBitmap32& read = reopened.FontBitmap(set);
            FUZZ_CHECK(ours.Width() == read.Width() && ours.Height() == read.Height());
            for (int y = 0; y < ours.Height(); ++y)
                for (int x = 0; x < ours.Width(); ++x)
                    FUZZ_CHECK(read.Pixel(x, y) == GetColor(*GetColorHEX(ours.Pixel(x, y))));
        }
    }

    void Reopen()
    {
        UndoEverything();
        doc_.CloseRom();
        FUZZ_CHECK(!doc_.Editing());
        FUZZ_CHECK(doc_.History()->count() == 0 && !doc_.Modified());
        // The last file saved, or the one first opened.
        Open(saved_.isEmpty() ? rom_ : saved_);
    }

    // Undoes every step done, which must give back the fonts as opened, then
    // redoes them, which must give back the document.
    void UndoEverything()
    {
        tool_.PointerRelease();  // undo waits for the button
        const TFonts document = Document();
        const int done = doc_.History()->index();
        for (int i = 0; i < done; ++i)
            doc_.Undo();
        FUZZ_CHECK(doc_.History()->index() == 0);
        FUZZ_CHECK(Document() == opened_);
        CheckInvariants();
        for (int i = 0; i < done; ++i)
            doc_.Redo();
        FUZZ_CHECK(doc_.History()->index() == done);
        FUZZ_CHECK(Document() == document);
    }

    QString rom_, saved_;
    int slowOperations_ = 0;
    TDocument doc_;
    TEditBoxTool tool_{doc_};
    // The window's renderers onto boxes of one pixel a strip pixel (the
    // window's are 500 x 21 and 500 x 300): what is drawn where is the same,
    // at a fraction of the cost. The stretches have their own tests.
    TSessionWatch watch_{tool_, {CursorStripWidth, FontHeight, EditColumns, FontHeight}};
    TFonts opened_;  // the fonts as the last open read them
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    TReader in(data + 1, size - 1);
    TSessionRun run(RomFile(data[0]));
    run.Run(in);
    return 0;
}
