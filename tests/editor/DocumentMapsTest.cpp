// The document's glyph maps: read from beside the ROM by each open (present,
// absent, unreadable), edited one step of the document's history at a time,
// and written beside the ROM by Save ROM, under whatever name it saves.
#include "editor/Document.h"

#include "fontdata/Errors.h"
#include "support/FileBytes.h"
#include "support/RomFactory.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <vector>

namespace {

void WriteText(const QString& path, const char* text)
{
    WriteFileBytes(path, QByteArray(text));
}

// A Main map with a glyph past the set's right edge (line 3), and a file
// named for Yellow that holds a map of Main.
constexpr const char* kMainPastTheEdge = "info face=\"Main\"\n"
                                         "char id=65 x=7 width=3 xadvance=4\n"
                                         "char id=66 x=390 width=5 xadvance=6\n";
constexpr const char* kMainInYellowsFile = "info face=\"Main\"\n";

class DocumentMapsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        romPath = Beside("game.rom");
        WriteBytes(romPath.toStdString(), MakeRom(ReleaseMK(), DefaultRomSize, 7));
    }
    QString Beside(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString romPath;
    TDocument doc;
};

TEST_F(DocumentMapsTest, OpenReadsThePresentMapAndLeavesAnAbsentOneOut)
{
    WriteText(Beside("game.main.fnt"), "info face=\"Main\"\n"
                                       "char id=65 x=7 width=3 xadvance=4\n"
                                       "char id=66 x=11 width=2 xadvance=3 xoffset=1\n");
    QSignalSpy changed(&doc, &TDocument::MapChanged);
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);

    ASSERT_NE(doc.Map(FontSet::Main), nullptr);
    EXPECT_EQ(doc.Map(FontSet::Main)->GlyphCount(), 2);
    ASSERT_NE(doc.Map(FontSet::Main)->Find(U'B'), nullptr);
    EXPECT_EQ(*doc.Map(FontSet::Main)->Find(U'B'), (TGlyph{U'B', 11, 2, 3, 1}));
    EXPECT_EQ(doc.Map(FontSet::Yellow), nullptr);
    EXPECT_FALSE(doc.UnreadMap(FontSet::Main));
    EXPECT_FALSE(doc.UnreadMap(FontSet::Yellow));
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.History()->count(), 0);
    EXPECT_EQ(changed.count(), 2) << "both sets' maps are announced";
}

TEST_F(DocumentMapsTest, UnreadableMapLeavesNoMapAndSaysWhichFileAndWhy)
{
    WriteText(Beside("game.main.fnt"), kMainPastTheEdge);
    WriteText(Beside("game.yellow.fnt"), kMainInYellowsFile);
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    EXPECT_TRUE(doc.Editing());

    EXPECT_EQ(doc.Map(FontSet::Main), nullptr);
    EXPECT_EQ(doc.Map(FontSet::Yellow), nullptr);
    ASSERT_TRUE(doc.UnreadMap(FontSet::Main));
    ASSERT_TRUE(doc.UnreadMap(FontSet::Yellow));
    const TDocument::TUnreadMap& main = *doc.UnreadMap(FontSet::Main);
    const TDocument::TUnreadMap& yellow = *doc.UnreadMap(FontSet::Yellow);
    EXPECT_EQ(main.File, Beside("game.main.fnt"));
    EXPECT_TRUE(main.Reason.startsWith(Beside("game.main.fnt") + QStringLiteral(":3: "))) << main.Reason.toStdString();
    EXPECT_TRUE(main.Reason.contains(QStringLiteral("past"))) << main.Reason.toStdString();
    EXPECT_EQ(yellow.File, Beside("game.yellow.fnt"));
    EXPECT_TRUE(yellow.Reason.startsWith(Beside("game.yellow.fnt"))) << yellow.Reason.toStdString();
    EXPECT_TRUE(yellow.Reason.contains(QStringLiteral("Main"))) << yellow.Reason.toStdString();
    EXPECT_FALSE(doc.Modified());
}

// A map beside the ROM that could not be read is never replaced unasked: a
// save leaves it as it is while its set has no map; once the user made a
// map for that set, the save replaces it unless it is told to keep it.
TEST_F(DocumentMapsTest, UnreadableMapIsKeptUntilASaveIsToldToReplaceIt)
{
    const QString mainFile = Beside("game.main.fnt");
    WriteText(mainFile, kMainPastTheEdge);
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);

    // No map for Main: nothing would replace the file.
    EXPECT_TRUE(doc.MapsReplacingUnreadFiles(romPath).empty());
    doc.SetGlyph(FontSet::Yellow, TGlyph{U'y', 7, 2, 3, 0});
    doc.SaveRom(romPath);
    EXPECT_EQ(ReadFileBytes(mainFile), QByteArray(kMainPastTheEdge));
    EXPECT_TRUE(QFile::exists(Beside("game.yellow.fnt")));
    ASSERT_TRUE(doc.UnreadMap(FontSet::Main));

    // A map made for Main: the next save to this name would replace the file.
    doc.SetGlyph(FontSet::Main, TGlyph{U'A', 7, 3, 4, 0});
    EXPECT_EQ(doc.MapsReplacingUnreadFiles(romPath), std::vector<FontSet>{FontSet::Main});
    // Saved under another name, it replaces nothing that could not be read.
    const QString copy = Beside("copy.rom");
    EXPECT_TRUE(doc.MapsReplacingUnreadFiles(copy).empty());

    // Keep: the ROM is written, the file stays, and the question stays.
    doc.SaveRom(romPath, {FontSet::Main});
    EXPECT_EQ(ReadFileBytes(mainFile), QByteArray(kMainPastTheEdge));
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.MapsReplacingUnreadFiles(romPath), std::vector<FontSet>{FontSet::Main});

    // Replace: the file is the user's map now, and no longer unread.
    doc.SaveRom(romPath);
    EXPECT_EQ(ReadGlyphMap(mainFile), *doc.Map(FontSet::Main));
    EXPECT_FALSE(doc.UnreadMap(FontSet::Main));
    EXPECT_TRUE(doc.MapsReplacingUnreadFiles(romPath).empty());
}

TEST_F(DocumentMapsTest, SaveRomUnderANewNameWritesBothMapsThereAndTheDocumentFollows)
{
    WriteText(Beside("game.main.fnt"), "info face=\"Main\"\nchar id=65 x=7 width=3 xadvance=4\n");
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    doc.SetGlyph(FontSet::Yellow, TGlyph{U'b', 10, 2, 3, 0});
    const TGlyphMap main = *doc.Map(FontSet::Main), yellow = *doc.Map(FontSet::Yellow);
    const QByteArray mainText = ReadFileBytes(Beside("game.main.fnt"));

    const QString copy = Beside("copy.rom");
    QSignalSpy file(&doc, &TDocument::FileChanged);
    doc.SaveRom(copy);
    EXPECT_EQ(doc.RomPath(), copy);
    ASSERT_EQ(file.count(), 1);
    EXPECT_EQ(file[0][0].toString(), copy);
    EXPECT_FALSE(doc.Modified());
    for (const auto& [name, map] : {std::pair{"copy.main.fnt", &main}, std::pair{"copy.yellow.fnt", &yellow}}) {
        const QString path = Beside(name);
        ASSERT_TRUE(QFile::exists(path)) << name;
        EXPECT_EQ(ReadGlyphMap(path), *map) << name;
        EXPECT_TRUE(QFile::exists(PagePicturePath(path))) << name;
    }
    // The files of the ROM as opened stay as they were.
    EXPECT_EQ(ReadFileBytes(Beside("game.main.fnt")), mainText);
    EXPECT_FALSE(QFile::exists(Beside("game.yellow.fnt")));

    // The next save without a new name goes to the same files; reopened,
    // the new name has both maps.
    doc.SetGlyph(FontSet::Main, TGlyph{U'c', 14, 2, 3, 0});
    doc.SaveRom(doc.RomPath());
    EXPECT_EQ(file.count(), 1) << "the same name again is no new file";
    EXPECT_TRUE(ReadGlyphMap(Beside("copy.main.fnt")).Contains(U'c'));
    doc.CloseRom();
    EXPECT_EQ(doc.RomPath(), copy) << "the name stays after Close ROM";
    ASSERT_EQ(doc.OpenRom(copy), TLoadOutcome::Loaded);
    ASSERT_NE(doc.Map(FontSet::Main), nullptr);
    EXPECT_TRUE(doc.Map(FontSet::Main)->Contains(U'c'));
    ASSERT_NE(doc.Map(FontSet::Yellow), nullptr);
    EXPECT_EQ(*doc.Map(FontSet::Yellow), yellow);
}

TEST_F(DocumentMapsTest, EachOpenReplacesTheMapsOfThePreviousRom)
{
    WriteText(Beside("game.yellow.fnt"), "info face=\"Yellow\"\nchar id=97 x=7 width=2 xadvance=3\n");
    WriteText(Beside("game.main.fnt"), kMainPastTheEdge);
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    doc.SetGlyph(FontSet::Yellow, TGlyph{U'b', 10, 2, 3, 0});
    ASSERT_TRUE(doc.Modified());
    doc.CloseRom();

    const QString other = Beside("other.rom");
    WriteBytes(other.toStdString(), MakeRom(ReleaseMK(), DefaultRomSize, 8));
    ASSERT_EQ(doc.OpenRom(other), TLoadOutcome::Loaded);
    EXPECT_EQ(doc.Map(FontSet::Yellow), nullptr);
    EXPECT_FALSE(doc.UnreadMap(FontSet::Main)) << "the other ROM's file was not read";
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.History()->count(), 0);
}

// A whole detection replaces the set's map in one step and keeps the line
// height of the map it replaces (a translator's setting); the library's
// detection decides the glyphs.
TEST_F(DocumentMapsTest, DetectionReplacesTheMapInOneStepKeepingItsLineHeight)
{
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    TGlyphMap before(FontSet::Main);
    before.SetLineHeight(12);
    before.SetGlyph(TGlyph{U'Z', 7, 2, 3, 0});
    doc.SetMap(FontSet::Main, before, QStringLiteral("Load Glyph Map"));
    TDetectOptions options;
    options.Mode = TDetectMode::Cells;
    options.CellWidth = 6;
    options.LineHeight = 9;   // the dialog's default, which the map's own overrides

    const TDetectResult result = doc.DetectGlyphs(FontSet::Main, U"AB", options);
    TDetectOptions kept = options;
    kept.LineHeight = 12;
    const TGlyphMap expected = DetectGlyphMap(doc.Pixels(FontSet::Main), FontSet::Main, U"AB", kept).Map;
    ASSERT_NE(doc.Map(FontSet::Main), nullptr);
    EXPECT_EQ(*doc.Map(FontSet::Main), expected);
    EXPECT_EQ(result.Map, expected);
    EXPECT_EQ(doc.Map(FontSet::Main)->LineHeight(), 12);
    EXPECT_EQ(doc.History()->count(), 2);
    EXPECT_EQ(doc.History()->undoText(), QStringLiteral("Detect Glyphs"));
    doc.Undo();
    EXPECT_EQ(*doc.Map(FontSet::Main), before);
}

TEST_F(DocumentMapsTest, EditsAreStepsThatUndoAndRedoWithTheCleanState)
{
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    QSignalSpy changed(&doc, &TDocument::MapChanged);
    const TGlyph a{U'A', 7, 3, 4, 0};
    doc.SetGlyph(FontSet::Main, a);                                // a set without a map gets one
    doc.SetGlyph(FontSet::Main, TGlyph{U'B', 11, 3, 4, 0});
    doc.SetGlyph(FontSet::Main, TGlyph{U'C', 11, 4, 5, 0}, U'B');  // B becomes C
    ASSERT_NE(doc.Map(FontSet::Main), nullptr);
    EXPECT_FALSE(doc.Map(FontSet::Main)->Contains(U'B'));
    EXPECT_EQ(doc.Map(FontSet::Main)->Find(U'C')->Width, 4);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.Map(FontSet::Yellow), nullptr);

    // An edit that changes nothing, and a removal of a glyph the map does
    // not have, are no steps.
    doc.SetGlyph(FontSet::Main, a);
    doc.RemoveGlyph(FontSet::Main, U'Z');
    doc.RemoveGlyph(FontSet::Yellow, U'A');
    EXPECT_EQ(doc.History()->count(), 3);
    EXPECT_EQ(changed.count(), 3);

    doc.Undo();
    EXPECT_TRUE(doc.Map(FontSet::Main)->Contains(U'B'));
    EXPECT_FALSE(doc.Map(FontSet::Main)->Contains(U'C'));
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(doc.Map(FontSet::Main), nullptr);  // back to no map at all
    EXPECT_FALSE(doc.Modified());
    doc.Redo();
    ASSERT_NE(doc.Map(FontSet::Main), nullptr);
    EXPECT_EQ(doc.Map(FontSet::Main)->GlyphCount(), 1);
    EXPECT_EQ(*doc.Map(FontSet::Main)->Find(U'A'), a);
    EXPECT_EQ(changed.count(), 7);
    ASSERT_EQ(changed.back()[0].value<FontSet>(), FontSet::Main);
}

TEST_F(DocumentMapsTest, RefusedEditsSayWhyAndChangeNothing)
{
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    doc.SetGlyph(FontSet::Yellow, TGlyph{U'A', 7, 3, 4, 0});
    doc.SetGlyph(FontSet::Yellow, TGlyph{U'B', 11, 3, 4, 0});
    const TGlyphMap before = *doc.Map(FontSet::Yellow);
    const int steps = doc.History()->count();

    struct TCase { TGlyph Glyph; std::optional<char32_t> Replaced; const char* Reason; };
    const TCase cases[] = {
        {{U'C', 366, 3, 4, 0}, std::nullopt, "past"},   // Yellow is 368 wide: 366 + 3 = 369
        {{U'C', -1, 3, 4, 0}, std::nullopt, "negative"},
        {{U'C', 7, 3, -1, 0}, std::nullopt, "negative"},
        {{U'A', 11, 3, 4, 0}, U'B', "already"},          // B renamed onto A
    };
    for (const TCase& c : cases) {
        try {
            doc.SetGlyph(FontSet::Yellow, c.Glyph, c.Replaced);
            ADD_FAILURE() << "accepted x=" << c.Glyph.X;
        } catch (const EInputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(*doc.Map(FontSet::Yellow), before);
        EXPECT_EQ(doc.History()->count(), steps);
    }
    EXPECT_THROW(doc.SetMap(FontSet::Main, TGlyphMap(FontSet::Yellow), QStringLiteral("Detect Glyphs")), EInputError);
    EXPECT_EQ(doc.Map(FontSet::Main), nullptr);

    // A map file that cannot be read is refused whole.
    const QString broken = Beside("broken.fnt");
    WriteText(broken, kMainPastTheEdge);
    EXPECT_THROW(doc.LoadMap(FontSet::Main, broken), EEditorError);
    EXPECT_THROW(doc.LoadMap(FontSet::Main, Beside("missing.fnt")), EEditorError);
    WriteText(broken, kMainInYellowsFile);
    EXPECT_THROW(doc.LoadMap(FontSet::Yellow, broken), EInputError);
    EXPECT_EQ(doc.Map(FontSet::Main), nullptr);
    EXPECT_EQ(*doc.Map(FontSet::Yellow), before);
    EXPECT_EQ(doc.History()->count(), steps);
}

TEST_F(DocumentMapsTest, SaveWritesTheMapsAndACopyLeavesTheDocumentAsItIs)
{
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    doc.SetGlyph(FontSet::Main, TGlyph{U'A', 7, 3, 4, 0});

    // Save As... of the Glyph Map window: a copy elsewhere.
    const QString elsewhere = Beside("elsewhere.fnt");
    doc.SaveMapCopy(FontSet::Main, elsewhere);
    EXPECT_EQ(ReadGlyphMap(elsewhere), *doc.Map(FontSet::Main));
    EXPECT_TRUE(QFile::exists(PagePicturePath(elsewhere)));
    EXPECT_TRUE(doc.Modified()) << "a copy is no save";
    EXPECT_EQ(doc.RomPath(), romPath);
    EXPECT_FALSE(QFile::exists(DefaultGlyphMapPath(romPath, FontSet::Main)));

    const QString path = DefaultGlyphMapPath(romPath, FontSet::Main);
    doc.SaveRom(romPath);
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(ReadGlyphMap(path), *doc.Map(FontSet::Main));
    EXPECT_TRUE(QFile::exists(PagePicturePath(path)));
    EXPECT_FALSE(QFile::exists(DefaultGlyphMapPath(romPath, FontSet::Yellow))) << "Yellow has no map";

    // Reopened, the saved map is the one beside the ROM.
    doc.CloseRom();
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    ASSERT_NE(doc.Map(FontSet::Main), nullptr);
    EXPECT_TRUE(doc.Map(FontSet::Main)->Contains(U'A'));
}

} // namespace
