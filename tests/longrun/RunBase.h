// What the two seeded long runs have in common: the session-level run
// (SessionRunDriver.h) and the window run (WindowRunDriver.h). Both draw
// their operations by weight from one seeded generator, keep the first
// failure with the last operations that led to it, compare the document
// and the edit-box tool behind them with the plain model (TEditModel) and a
// watch over their signals (TSessionWatch), and check the files a save or
// an export writes byte for byte. What stays each driver's own is how it
// makes an operation (calls on the document and the tool, or a user's
// events and dialogs) and what else it can observe (the window's controls
// and boxes, the document's errors).
//
// A driver derives from TRunBase<its operation enum> (whose last value is
// Count), makes one operation in Perform() and compares in Check(), mostly
// through CheckSession(). Header-only, like the drivers.
#pragma once

#include "Operations.h"

#include "editor/Document.h"
#include "editor/EditBoxTool.h"
#include "exchange/Exchange.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"
#include "support/EditModel.h"
#include "support/RomFactory.h"
#include "support/SessionWatch.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QUndoStack>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

template <class TOp>
class TRunBase {
public:
    using TWeights = std::array<int, std::size_t(TOp::Count)>;

    virtual ~TRunBase() = default;
    TRunBase(const TRunBase&) = delete;
    TRunBase& operator=(const TRunBase&) = delete;

    const std::string& Failure() const { return failure_; }
    long Operations() const { return operations_; }
    long Count(TOp op) const { return counts_[std::size_t(op)]; }
    long SavesChecked() const { return savesChecked_; }
    long RefusedSaves() const { return refusedSaves_; }
    long ExportsChecked() const { return exportsChecked_; }
    long PixelsPainted() const { return painted_; }

    // One random operation, then the comparison with the model.
    bool Step()
    {
        if (Failed())
            return false;
        const TOp op = PickOp();
        ++counts_[std::size_t(op)];
        ++operations_;
        Perform(op);
        return !Failed() && Check();
    }

protected:
    enum class TPictureFormat { Bmp32, Bmp24, Png };

    // `weights`: how often each operation is drawn, in the enum's order.
    // `logLines`: how many of the last operations a failure lists.
    TRunBase(const QString& folder, const TRelease& release, std::uint32_t seed, const TWeights& weights,
             std::size_t logLines)
        : folder_(folder), release_(release), seed_(seed), rng_(seed), weights_(weights), logLines_(logLines)
    {
        for (int w : weights_)
            totalWeight_ += w;
    }

    // Makes one operation of the kind drawn; a difference it finds on the
    // way goes to Fail().
    virtual void Perform(TOp op) = 0;
    // Compares everything the driver can observe with the model; false at
    // the first difference, which Fail() keeps.
    virtual bool Check() = 0;
    // Imports the file at `path`, which holds `picture`, as the driver
    // imports, and tells the model.
    virtual void ImportFile(const QString& path, const TInkPicture& picture) = 0;

    // ---- randomness ------------------------------------------------------------
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Coin(int oneIn) { return Uniform(0, oneIn - 1) == 0; }
    // The run's generator as the operations' operand source.
    TOperandSource& Source() { return source_; }

    // ---- the shared editing operations (Operations.h) ---------------------------
    // Counts a row made; Finish requires every row the run draws to have run.
    void CountEdit(const TEditOperation& op) { ++editCounts_[std::size_t(&op - EditOperations.data())]; }

    bool EveryEditRan(int TEditOperation::*weight)
    {
        for (std::size_t i = 0; i < EditOperations.size(); ++i)
            if (EditOperations[i].*weight > 0 && editCounts_[i] == 0)
                return Fail(std::string("the operation \"") + EditOperations[i].Name + "\" never ran");
        return true;
    }

    // ---- failure and log -------------------------------------------------------
    bool Failed() const { return !failure_.empty(); }

    // Keeps the first failure with the seed, the operation's number and the
    // last operations logged; always false, so that a check can end in it.
    bool Fail(const std::string& what)
    {
        if (failure_.empty()) {
            failure_ = "seed " + std::to_string(seed_) + ", operation " + std::to_string(operations_) + ": " + what
                       + "\nlast operations:";
            for (const std::string& line : log_)
                failure_ += "\n  " + line;
        }
        return false;
    }

    void Log(std::string line)
    {
        log_.push_back(std::to_string(operations_) + " " + std::move(line));
        if (log_.size() > logLines_)
            log_.pop_front();
    }

    // A cell or a point as the log writes it.
    static std::string Pair(int a, int b) { return "(" + std::to_string(a) + "," + std::to_string(b) + ")"; }

    // The pen that takes back what a press on edit-window cell `cell` is
    // about to paint: the panel of the cell's ink now, when one has it and
    // the cell holds a font pixel.
    std::optional<int> PanelTakingBack(const TEditOperands& cell) const
    {
        const int x = model_.CurPos + cell.Column;
        if (TEditModel::FontColumnAt(model_.ActiveSet, model_.Italic, x, cell.Row) < 0)
            return std::nullopt;
        const int ink = model_.Strip().At(x, cell.Row);
        for (std::size_t i = 0; i < Palette.size(); ++i)
            if (Palette[i].Code == ink)
                return int(i);
        return std::nullopt;
    }

    // Runs `step`, a change to the model (and the editor), and counts the
    // strip pixels it painted; a strip rebuilt to another width counts none.
    template <class F>
    void CountPaint(F&& step)
    {
        const TInkPicture before = model_.Strip();
        step();
        const TInkPicture after = model_.Strip();
        if (after.Width == before.Width)
            for (std::size_t i = 0; i < before.Inks.size(); ++i)
                painted_ += before.Inks[i] != after.Inks[i];
    }

    // ---- checks ------------------------------------------------------------------
    // A value the driver observes and the one the model says it must be.
    struct TSame {
        long Got, Want;
        std::string What;
    };

    bool Same(const TSame& s)
    {
        return s.Got == s.Want
               || Fail(s.What + " is " + std::to_string(s.Got) + ", the model says " + std::to_string(s.Want));
    }

    // The comparison of the document and the tool behind the driver with
    // the model: the scene, the pointer, the history (`history` names it in
    // a failure: "the history's" or "the undo stack's"), the work strip,
    // both sets and the watch over the signals. `own` are the driver's own
    // observations, compared after the document's state.
    bool CheckSession(const TEditBoxTool& tool, const TSessionWatch& watch, const std::string& history,
                      std::initializer_list<TSame> own)
    {
        if (Failed())
            return false;
        const TDocument& doc = tool.Document();
        const TSame state[] = {
            {doc.Editing(), model_.Editing, "the editing state"},
            {long(doc.ActiveFontSet()), model_.ActiveSet, "ActiveFontSet"},
            {doc.ItalicMode(), model_.Italic, "ItalicMode"},
            {doc.CurPos(), model_.CurPos, "CurPos"},
            {tool.Drawing(), model_.Drawing, "the tool's Drawing"},
            {doc.StrokeOpen(), model_.Drawing, "the document's StrokeOpen"},
            {InkOfColor(tool.PenColor()), model_.Pen, "the pen's ink"},
            {tool.HasHoverCell(), model_.HasHover, "the hover cell's presence"},
            {doc.History()->count(), long(model_.History.size()), history + " size"},
            {doc.History()->index(), long(model_.HistoryIndex), history + " index"},
            {doc.Modified(), model_.DocumentModified(), "Modified()"},
        };
        for (const TSame& s : state)
            if (!Same(s))
                return false;
        for (const TSame& s : own)
            if (!Same(s))
                return false;
        if (model_.HasHover
            && (!Same({tool.HoverX(), model_.HoverX, "HoverX"}) || !Same({tool.HoverY(), model_.HoverY, "HoverY"})))
            return false;
        // The document's file is the one last opened or saved: a refused or
        // failed save or open leaves it.
        if (doc.RomPath() != lastRom_)
            return Fail("the document's file is " + doc.RomPath().toStdString() + ", not " + lastRom_.toStdString());
        if (!SameInks(doc.WorkStrip(), model_.Strip(), "WorkStrip")
            || !SameInks(doc.Pixels(FontSet::Main), model_.Fonts[0], "Main's pixels")
            || !SameInks(doc.Pixels(FontSet::Yellow), model_.Fonts[1], "Yellow's pixels"))
            return false;
        if (const std::string d = watch.Check(); !d.empty())
            return Fail(d);
        return true;
    }

    // Every ink has a colour of its own, so a pixel holds the model's ink
    // exactly when it holds that ink's colour.
    bool SameInks(const TBitmap32& bitmap, const TInkPicture& inks, const std::string& what)
    {
        if (bitmap.Width() != inks.Width || bitmap.Height() != inks.Height)
            return Fail(what + " is " + std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height())
                        + ", the model's " + std::to_string(inks.Width) + " x " + std::to_string(inks.Height));
        for (int y = 0; y < inks.Height; ++y)
            for (int x = 0; x < inks.Width; ++x)
                if (bitmap.Pixel(x, y) != InkColor(inks.At(x, y)))
                    return Fail(what + " pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") holds ink "
                                + std::to_string(InkOfColor(bitmap.Pixel(x, y))) + ", the model "
                                + std::to_string(inks.At(x, y)));
        return true;
    }

    static std::string FirstDifference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want)
    {
        if (got.size() != want.size())
            return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != want[i])
                return "first at byte " + std::to_string(i) + ": " + std::to_string(got[i]) + " instead of "
                       + std::to_string(want[i]);
        return "none";
    }

    // ---- saves -------------------------------------------------------------------
    // One of two files, so that later saves overwrite earlier ones.
    QString SavePath() { return folder_ + (Coin(2) ? QStringLiteral("/save-a.rom") : QStringLiteral("/save-b.rom")); }

    // What a file holds before a save is aimed at it; nothing when there is
    // no file.
    static std::optional<std::vector<std::uint8_t>> Contents(const QString& path)
    {
        return QFile::exists(path) ? std::optional(ReadFile(path)) : std::nullopt;
    }

    // A save that a pixel without a code refused: the model moves its view
    // as the document does.
    void CountRefusedSave()
    {
        ++refusedSaves_;
        model_.SaveRefused();
    }

    // The refusal's text begins by naming the first pixel without a code.
    bool NamesUncodedPixel(const std::string& text) const { return text.rfind(model_.RefusalTextStart(), 0) == 0; }

    // A refused save leaves its file as it was, or absent.
    bool Unchanged(const QString& path, const std::optional<std::vector<std::uint8_t>>& old)
    {
        if (old ? ReadFile(path) != *old : QFile::exists(path))
            return Fail("a refused save changed " + path.toStdString());
        return true;
    }

    // A save that went through: the document is clean, and the file holds
    // exactly `expected`. It is the file the next reopen opens.
    bool SavedAsExpected(const QString& path, const std::vector<std::uint8_t>& expected)
    {
        model_.Saved();
        const std::vector<std::uint8_t> saved = ReadFile(path);
        if (saved != expected)
            return Fail("saved ROM differs from the model: " + FirstDifference(saved, expected));
        ++savesChecked_;
        lastRom_ = path;
        return true;
    }

    // ---- exports -----------------------------------------------------------------
    QString ExportPath()
    {
        return folder_ + (Coin(2) ? QStringLiteral("/export-a.bmp") : QStringLiteral("/export-b.bmp"));
    }

    // Compares the export written to `path` with the model's exchange
    // picture; a file that matches is one a later import may read back.
    void CheckExportFile(const QString& path)
    {
        const TInkPicture expected = model_.ExchangePicture();
        if (!CheckExport(ReadFile(path), expected))
            return;
        exports_[path] = expected;
        ++exportsChecked_;
    }

    // The export is a top-down 32-bit BMP: the same 54 header bytes every
    // time, then the model's pixels as blue, green, red, alpha.
    bool CheckExport(const std::vector<std::uint8_t>& bytes, const TInkPicture& expected)
    {
        const std::size_t pixels = std::size_t(expected.Width) * std::size_t(expected.Height);
        if (bytes.size() != 54 + pixels * 4)
            return Fail("export wrote " + std::to_string(bytes.size()) + " bytes");
        const std::vector<std::uint8_t> header(bytes.begin(), bytes.begin() + 54);
        if (exportHeader_.empty()) {
            auto le32 = [&](std::size_t at) {
                return std::int32_t(std::uint32_t(header[at]) | std::uint32_t(header[at + 1]) << 8
                                    | std::uint32_t(header[at + 2]) << 16 | std::uint32_t(header[at + 3]) << 24);
            };
            if (header[0] != 'B' || header[1] != 'M' || le32(2) != std::int32_t(bytes.size()) || le32(10) != 54
                || le32(14) != 40 || le32(18) != expected.Width || le32(22) != -expected.Height
                || header[28] != 32)
                return Fail("the export's header is not that of a top-down 32-bit BMP of the exchange size");
            exportHeader_ = header;
        } else if (header != exportHeader_) {
            return Fail("the export's header differs from the first export's");
        }
        for (int y = 0; y < expected.Height; ++y)
            for (int x = 0; x < expected.Width; ++x) {
                const std::size_t at = 54 + (std::size_t(y) * std::size_t(expected.Width) + std::size_t(x)) * 4;
                const TColor32 got = Color32(bytes[at + 2], bytes[at + 1], bytes[at], bytes[at + 3]);
                if (got != InkColor(expected.At(x, y)))
                    return Fail("exported pixel (" + std::to_string(x) + ", " + std::to_string(y)
                                + ") differs from the model");
            }
        return true;
    }

    // ---- pictures to import ------------------------------------------------------
    // Imports one of the exports checked so far; there must be one.
    void ImportAnExport()
    {
        auto it = exports_.begin();
        std::advance(it, Uniform(0, int(exports_.size()) - 1));
        ImportFile(it->first, it->second);
    }

    // Writes the picture in the format (see WritePicture), then imports it.
    void ImportPicture(TInkPicture picture, TPictureFormat format)
    {
        const QString path = WritePicture(picture, format);
        ImportFile(path, picture);
    }

    // A new picture's size: mostly the exchange size, now and then one that
    // covers only part of the sets or more than they hold.
    std::pair<int, int> NewPictureSize()
    {
        static const std::array<std::pair<int, int>, 6> sizes = {
            {{392, 14}, {392, 14}, {392, 14}, {392, 7}, {100, 10}, {420, 16}}};
        return sizes[std::size_t(Uniform(0, int(sizes.size()) - 1))];
    }

    // Random codes, mostly the palette's; `withUncoded` puts a few colours
    // no code has where the sets will hold them.
    TInkPicture RandomPicture(int width, int height, bool withUncoded)
    {
        TInkPicture picture(width, height);
        for (int& ink : picture.Inks)
            ink = Coin(3) ? Uniform(0, 15) : Palette[std::size_t(Uniform(0, 9))].Code;
        if (withUncoded)
            for (int i = Uniform(1, 3); i > 0; --i)
                picture.At(Uniform(0, width - 1), Uniform(0, std::min(height, 14) - 1)) = InkUncoded;
        return picture;
    }

    // Writes the picture as a 32-bit BMP (read by our own reader), a 24-bit
    // BMP or a PNG (both read through Qt's readers) and returns the file's
    // path. A 24-bit BMP has no alpha: the pen-before-any-colour is read
    // back as opaque black, code 1, and `picture` is changed to say so.
    QString WritePicture(TInkPicture& picture, TPictureFormat format)
    {
        TBitmap32 bitmap(picture.Width, picture.Height);
        for (int y = 0; y < picture.Height; ++y)
            for (int x = 0; x < picture.Width; ++x)
                bitmap.SetPixel(x, y, InkColor(picture.At(x, y)));
        QString path;
        switch (format) {
        case TPictureFormat::Bmp32:
            path = folder_ + QStringLiteral("/picture32.bmp");
            WriteBytes(path.toStdString(), EncodeBmp32(bitmap));
            break;
        case TPictureFormat::Bmp24:
            path = folder_ + QStringLiteral("/picture24.bmp");
            ToQImage(bitmap).convertToFormat(QImage::Format_RGB888).save(path, "BMP");
            for (int& ink : picture.Inks)
                if (ink == InkNoPen)
                    ink = 1;
            break;
        case TPictureFormat::Png:
            path = folder_ + QStringLiteral("/picture.png");
            ToQImage(bitmap).save(path, "PNG");
            break;
        }
        return path;
    }

    // The whole file, or nothing when it cannot be read.
    static std::vector<std::uint8_t> ReadFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    QString folder_;
    const TRelease& release_;
    std::uint32_t seed_;
    TEditModel model_;
    QString lastRom_;                         // the last file opened or saved: the document's, which a reopen opens
    std::map<QString, TInkPicture> exports_;  // the checked exports and what they hold
    long savesChecked_ = 0, refusedSaves_ = 0, exportsChecked_ = 0, painted_ = 0;

private:
    class TRunSource final : public TOperandSource {
    public:
        explicit TRunSource(TRunBase& run) : run_(run) {}
        int Draw(int lo, int hi) override { return run_.Uniform(lo, hi); }

    private:
        TRunBase& run_;
    };

    TOp PickOp()
    {
        int r = Uniform(0, totalWeight_ - 1);
        for (std::size_t i = 0; i < weights_.size(); ++i) {
            if (r < weights_[i])
                return TOp(i);
            r -= weights_[i];
        }
        return TOp(0);
    }

    std::mt19937 rng_;
    TRunSource source_{*this};
    std::array<long, EditOperations.size()> editCounts_{};
    TWeights weights_;
    int totalWeight_ = 0;
    std::size_t logLines_;
    long operations_ = 0;
    std::array<long, std::size_t(TOp::Count)> counts_{};
    std::vector<std::uint8_t> exportHeader_;  // the first export's, which every later one must repeat
    std::string failure_;
    std::deque<std::string> log_;
};
