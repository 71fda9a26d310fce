// Export BMP and Import BMP as the window runs them: dialogs, what is
// applied first, where the editor stands afterwards, and failures.
#include "AppFixture.h"

#include "PaintBox32.h"
#include "exchange/Exchange.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>

namespace {

// Drives the window's two BMP commands end to end against a scripted dialog seam. Each test starts
// with a loaded ROM, usually paints one pixel in the Yellow set so there is unsaved work to keep
// or lose, then queues a dialog answer and triggers the action. Results are read back from three
// places: the document and its widgets, the errors and requests recorded by the dialogs, and the
// files in the temporary folder. An answer has to be queued before its action is triggered, and a
// snapshot taken after the painting but before the command.
class ExchangeWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns from that function alone; the wrapper
        // stops this one too, so no ROM is opened on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        OpenGoodRom();
        ASSERT_TRUE(Form->Document().Fonts().Loaded());
    }

    // Both sets of another generated ROM as an exchange picture file.
    QString WriteOtherFontsPicture(TFontData& other)
    {
        // EXPECT is used here because ASSERT needs a function returning void and this one returns
        // the path. The two comparisons after it make sure the picture differs from the open ROM
        // in both sets; with equal sets, an import that did nothing would look like a success.
        EXPECT_EQ(LoadFontFromImage(other, MakeRom(ReleaseG(), DefaultRomSize, 991)).Outcome, TLoadOutcome::Loaded);
        EXPECT_FALSE(other.FontBitmap(FontSet::Main) == Form->Document().Fonts().FontBitmap(FontSet::Main));
        EXPECT_FALSE(other.FontBitmap(FontSet::Yellow) == Form->Document().Fonts().FontBitmap(FontSet::Yellow));
        return WriteTempFile(QStringLiteral("other.bmp"),
                             EncodeBmp32(BuildExchangePicture(other.FontBitmap(FontSet::Main), other.FontBitmap(FontSet::Yellow))));
    }

    void Import(const std::optional<QString>& file)
    {
        // The answer is queued first because the dialog is asked while trigger() runs. An empty
        // optional stands for the user cancelling.
        Dialogs->OpenAnswers.push_back(file);
        ImportBMP1->trigger();
    }

    void Export(const std::optional<QString>& file)
    {
        Dialogs->SaveAnswers.push_back(file);
        ExportBMP1->trigger();
    }

    // Switches to Yellow and paints a cell there.
    void PaintInYellow()
    {
        QTest::keyClick(FontSetCombobox, Qt::Key_Down);
        ASSERT_EQ(Form->Document().ActiveFontSet(), FontSet::Yellow);
        ScrollBar1->setValue(40);
        // Picks a pen that differs from the pixel about to be painted, strip column 40 + 2 = 42,
        // row 5. If that pixel already has the colour of palette entry 0, pen 1 is taken,
        // otherwise pen 0. Painting a pixel in its own colour would change nothing to test.
        PickPen(Form->Document().WorkStrip().Pixel(40 + 2, 5) == Palette[0].Color ? 1 : 0);
        PaintCell(2, 5);
        ASSERT_TRUE(Form->Document().Modified());
    }

    void ExpectBmpDialog(bool save)
    {
        // Guards the call to back() below, which is undefined on an empty container. The last
        // request is the one checked, so call this right after the command in question.
        ASSERT_FALSE(Dialogs->Requests.empty());
        const TDialogRequest& r = Dialogs->Requests.back();
        EXPECT_EQ(r.Name, save ? QStringLiteral("SaveDialog2") : QStringLiteral("OpenDialog2"));
        EXPECT_EQ(r.Save, save);
        // "BitMap" is the first filter, the one chosen; the import offers one
        // more for every picture type it reads.
        EXPECT_EQ(r.Filter.section(QStringLiteral(";;"), 0, 0), QStringLiteral("BitMap (*.bmp)"));
        // Export must offer exactly the one filter, so the whole string is compared. Import is
        // checked only for containing each pattern, which leaves the wording and order of its
        // other filters free.
        if (save)
            EXPECT_EQ(r.Filter, QStringLiteral("BitMap (*.bmp)"));
        else
            for (const char* pattern : {"*.png", "*.gif", "*.tif", "*.ico", "*.jpg"})
                EXPECT_TRUE(r.Filter.contains(QLatin1String(pattern))) << pattern;
        EXPECT_EQ(r.DefaultSuffix, QStringLiteral("bmp"));
    }
};

TEST_F(ExchangeWindowTest, ImportWhileEditingYellowReturnsToMainAtColumnZero)
{
    TFontData other;
    const QString picture = WriteOtherFontsPicture(other);
    ASSERT_NO_FATAL_FAILURE(PaintInYellow());

    Import(picture);

    ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join('\n').toStdString();
    ExpectBmpDialog(false);
    EXPECT_TRUE(Form->Document().Fonts().FontBitmap(FontSet::Main) == other.FontBitmap(FontSet::Main));
    EXPECT_TRUE(Form->Document().Fonts().FontBitmap(FontSet::Yellow) == other.FontBitmap(FontSet::Yellow)) << "the Yellow painting was dropped";
    EXPECT_EQ(Form->Document().ActiveFontSet(), FontSet::Main);
    EXPECT_EQ(FontSetCombobox->currentIndex(), 0);
    EXPECT_EQ(FontSetCombobox->currentText(), QStringLiteral("Main"));
    EXPECT_EQ(Form->Document().CurPos(), 0);
    EXPECT_EQ(ScrollBar1->value(), 0);
    // The edit window shows 10 columns, so the last scroll position is the strip width less 10:
    // 383 - 10 = 373.
    EXPECT_EQ(ScrollBar1->maximum(), 373);
    EXPECT_EQ(Form->Document().WorkStrip().Width(), 383);
    EXPECT_EQ(Form->Document().StripBackColor(), FontSetLayout(FontSet::Main).BackColor);
    // Italic row 6 is not sheared: strip column 0 is font column 7.
    EXPECT_EQ(Form->Document().WorkStrip().Pixel(0, 6), other.FontBitmap(FontSet::Main).Pixel(7, 6));
    ExpectOverviewMatchesState();
    ExpectEditBoxMatchesState();

    // A following export writes the imported sets unchanged.
    const QString exported = TempPath(QStringLiteral("again.bmp"));
    Export(exported);
    ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join('\n').toStdString();
    // Comparing whole files covers the header and both sets at once: a pixel changed by either the
    // import or the export would show up here.
    EXPECT_TRUE(ReadBytes(exported.toStdString()) == ReadBytes(picture.toStdString()));
}

// A cancelled dialog changes nothing; a cancelled export does not even
// apply the strip.
class CancelledExchangeTest : public ExchangeWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CancelledExchangeTest, ChangesNothing)
{
    const bool exporting = GetParam();
    ASSERT_NO_FATAL_FAILURE(PaintInYellow());
    // Taken after the painting, so the comparison also covers the unsaved pixel, the Yellow
    // selection and the scroll position of 40.
    const TEditorSnapshot before = Snapshot();

    if (exporting)
        Export(std::nullopt);
    else
        Import(std::nullopt);

    // Proves that the dialog was really asked. Without this, a command that did nothing at all
    // would pass the unchanged-state checks.
    ExpectBmpDialog(exporting);
    ExpectSameEditor(before, Snapshot());
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
    // The opened ROM is the only file expected in the folder, so an export that wrote something
    // despite the cancel would appear as an extra name.
    EXPECT_EQ(QDir(TempDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("game.rom")});
}

INSTANTIATE_TEST_SUITE_P(ExportOrImport, CancelledExchangeTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Export" : "Import"; });

TEST_F(ExchangeWindowTest, ConfirmedExportAppliesTheStripFirst)
{
    ASSERT_NO_FATAL_FAILURE(PaintInYellow());
    // Read back from the tool because PaintInYellow chooses the pen by the pixel it finds.
    const TColor32 pen = Form->Tool().PenColor();
    const TBitmap32 mainBefore = Form->Document().Fonts().FontBitmap(FontSet::Main);
    const QString file = TempPath(QStringLiteral("fonts.bmp"));

    Export(file);

    ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join('\n').toStdString();
    // Yellow italic row 5: font column = strip column + 7.
    EXPECT_EQ(Form->Document().Fonts().FontBitmap(FontSet::Yellow).Pixel(40 + 2 + 7, 5), pen);
    EXPECT_TRUE(Form->Document().Fonts().FontBitmap(FontSet::Main) == mainBefore);
    EXPECT_TRUE(Form->Document().Modified()) << "an export is no save";
    EXPECT_EQ(Form->Document().ActiveFontSet(), FontSet::Yellow);
    // A 54-byte BMP header plus 392 x 14 pixels of 4 bytes: 54 + 21952 = 22006. The 14 rows are
    // the 7 rows of each set.
    EXPECT_EQ(QFileInfo(file).size(), 22006);
    const TBitmap32 written = LoadPictureFile(file);
    // The expected picture is built from the fonts as they stand after the export, which the check
    // above showed to hold the painted pixel, so the file must contain it too.
    EXPECT_TRUE(written == BuildExchangePicture(Form->Document().Fonts().FontBitmap(FontSet::Main), Form->Document().Fonts().FontBitmap(FontSet::Yellow)));
}

// An import that fails shows its error and changes nothing.
struct TBadPicture {
    // Also becomes the test's name suffix, so it must be unique in the table and use only
    // characters googletest accepts in names.
    const char* Name;
    // The extension matters: it decides which error the same bytes give, as the junk.bmp and
    // junk.xyz rows show.
    const char* FileName;
    std::vector<std::uint8_t> Bytes;  // empty with Write false: no file
    bool Write;
    // Only the beginning of the message is compared, so the text may go on with details such as a
    // path.
    const char* ErrorStart;
};
// Found by googletest through argument-dependent lookup; failures and listings then show the row's
// name instead of a raw dump of the struct.
void PrintTo(const TBadPicture& c, std::ostream* os) { *os << c.Name; }

class FailedImportTest : public ExchangeWindowTest, public ::testing::WithParamInterface<TBadPicture> {};

TEST_P(FailedImportTest, ShowsTheErrorAndChangesNothing)
{
    const TBadPicture& c = GetParam();
    const QString file = c.Write ? WriteTempFile(QString::fromLatin1(c.FileName), c.Bytes)
                                 : TempPath(QString::fromLatin1(c.FileName));
    ASSERT_NO_FATAL_FAILURE(PaintInYellow());
    const TEditorSnapshot before = Snapshot();

    Import(file);

    // Fatal, because the next line indexes the first error.
    ASSERT_EQ(Dialogs->Errors.size(), 1);
    EXPECT_TRUE(Dialogs->Errors[0].startsWith(QString::fromLatin1(c.ErrorStart))) << Dialogs->Errors[0].toStdString();
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
    ExpectSameEditor(before, Snapshot());
}

// Gives the same n bytes on every run, so failures repeat. The cast keeps the low 8 bits: i = 0
// gives 7, i = 1 gives 138, and i = 2 gives 269 - 256 = 13. With bm set, the first two bytes are
// replaced by the BMP signature, so n must be at least 2.
std::vector<std::uint8_t> Garbage(std::size_t n, bool bm)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = std::uint8_t(i * 131 + 7);
    if (bm) {
        bytes[0] = 'B';
        bytes[1] = 'M';
    } else if (bytes[0] == 'B') {
        bytes[0] = 'X';
    }
    return bytes;
}

// Each row is meant to fail for one reason. The 53 bytes carry a valid signature but are one short
// of the 54-byte header, so length is what fails. The 4000 bytes are long enough but start with 7
// instead of the signature.
INSTANTIATE_TEST_SUITE_P(
    Files, FailedImportTest,
    ::testing::Values(TBadPicture{"ShorterThanAHeader", "short.bmp", Garbage(53, true), true, "Stream read error"},
                      TBadPicture{"NotABitmap", "junk.bmp", Garbage(4000, false), true, "Bitmap image is not valid"},
                      TBadPicture{"UnknownExtension", "junk.xyz", Garbage(4000, false), true,
                                  "Unknown picture file extension"},
                      TBadPicture{"Missing", "missing.bmp", {}, false, "Cannot open file"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Colors without a code reach the fonts only through an import; saving
// them is refused and the file on disk stays as it was.
TEST_F(ExchangeWindowTest, SaveAfterImportingAColorWithoutCodeKeepsTheOpenedFile)
{
    // A copy, so the odd colour is not in the document until the import brings it in.
    TBitmap32 main = Form->Document().Fonts().FontBitmap(FontSet::Main);
    main.SetPixel(20, 3, Color32(1, 2, 3));
    const QString picture = WriteTempFile(QStringLiteral("odd.bmp"),
                                          EncodeBmp32(BuildExchangePicture(main, Form->Document().Fonts().FontBitmap(FontSet::Yellow))));
    Import(picture);
    ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join('\n').toStdString();
    // Checks that the import kept the colour exactly. Had it been rounded to a palette colour, the
    // save below would have nothing to refuse.
    ASSERT_EQ(Form->Document().Fonts().FontBitmap(FontSet::Main).Pixel(20, 3), Color32(1, 2, 3));

    // Saves over the ROM that was opened, so comparing that file with RomBytes afterwards shows
    // whether the refused save touched it.
    SaveRomAs(RomPath);

    ASSERT_EQ(Dialogs->Errors.size(), 1);
    // Column 20, row 3 is the pixel set above, so the message must point at the offending pixel in
    // font coordinates, not merely report a failure.
    EXPECT_TRUE(Dialogs->Errors[0].startsWith(QStringLiteral("Cannot save: font set Main, column 20, row 3")))
        << Dialogs->Errors[0].toStdString();
    EXPECT_TRUE(ReadBytes(RomPath.toStdString()) == RomBytes);
    EXPECT_TRUE(Panel11->isVisible()) << "the window stays in its editing state";
}

} // namespace
