// The document's glyph maps: loaded from beside the ROM by each open
// (present, absent, refused), edited one undoable step at a time, saved.
#include "editor/EditSession.h"
#include "editor/GlyphMaps.h"

#include "fontdata/Errors.h"
#include "support/RomFactory.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// Creates the file or empties an old one. A failed ASSERT_TRUE returns only from this helper, so
// the calling test carries on with the failure recorded. The QFile closes as it leaves scope, so
// the text is on disk before a test opens the ROM.
void WriteText(const QString& path, const char* text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Each test gets its own fixture object, hence a fresh directory and session. Members are
// destroyed in reverse order, so the session goes before the directory it read from is removed.
class GlyphMapsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        romPath = dir.filePath(QStringLiteral("game.rom"));
        // Only the ROM is written here. Maps are read during OpenRom, so a test must put its .fnt
        // files in place before that call.
        WriteBytes(romPath.toStdString(), MakeRom(ReleaseMK(), DefaultRomSize, 7));
    }
    QString Beside(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString romPath;
    TEditSession session;
};

TEST_F(GlyphMapsTest, OpenLoadsThePresentMapAndLeavesAnAbsentOneOut)
{
    // Both glyphs are needed: A leaves xoffset out and B gives it, so the two forms must both
    // parse. No Yellow file is written, which is the absent case.
    WriteText(Beside("game.main.fnt"), "info face=\"Main\"\n"
                                       "char id=65 x=7 width=3 xadvance=4\n"
                                       "char id=66 x=11 width=2 xadvance=3 xoffset=1\n");
    ASSERT_EQ(session.OpenRom(romPath), TLoadOutcome::Loaded);

    const TGlyphMaps& maps = session.GlyphMaps();
    ASSERT_NE(maps.Map(FontSet::Main), nullptr);
    EXPECT_EQ(maps.Map(FontSet::Main)->GlyphCount(), 2);
    ASSERT_NE(maps.Map(FontSet::Main)->Find(U'B'), nullptr);
    // The fields follow the text line: x=11, width=2, xadvance=3, xoffset=1.
    EXPECT_EQ(*maps.Map(FontSet::Main)->Find(U'B'), (TGlyph{U'B', 11, 2, 3, 1}));
    EXPECT_EQ(maps.Map(FontSet::Yellow), nullptr);
    // A missing file is not a refusal; only a file that is there but can't be accepted adds a
    // reason.
    EXPECT_TRUE(maps.Refusals().isEmpty());
    EXPECT_FALSE(maps.Modified(FontSet::Main));
}

TEST_F(GlyphMapsTest, RefusedMapLeavesNoMapAndItsReasonWhileTheOpenSucceeds)
{
    WriteText(Beside("game.main.fnt"), "info face=\"Main\"\n"
                                       "char id=65 x=7 width=3 xadvance=4\n"
                                       "char id=66 x=390 width=5 xadvance=6\n");
    // Named Yellow but lies where Main's map goes: the other set's map.
    WriteText(Beside("game.yellow.fnt"), "info face=\"Main\"\n");
    ASSERT_EQ(session.OpenRom(romPath), TLoadOutcome::Loaded);
    EXPECT_TRUE(session.Editing());

    const TGlyphMaps& maps = session.GlyphMaps();
    EXPECT_EQ(maps.Map(FontSet::Main), nullptr);
    EXPECT_EQ(maps.Map(FontSet::Yellow), nullptr);
    ASSERT_EQ(maps.Refusals().size(), 2);
    // A reason about one glyph starts with the path and its line, counted from 1, so the bad glyph
    // gives ":3: ".
    EXPECT_TRUE(maps.Refusals()[0].startsWith(Beside("game.main.fnt") + QStringLiteral(":3: ")))
        << maps.Refusals()[0].toStdString();
    EXPECT_TRUE(maps.Refusals()[0].contains(QStringLiteral("past"))) << maps.Refusals()[0].toStdString();
    EXPECT_TRUE(maps.Refusals()[1].startsWith(Beside("game.yellow.fnt"))) << maps.Refusals()[1].toStdString();
}

TEST_F(GlyphMapsTest, EachOpenReplacesTheMapsOfThePreviousRom)
{
    WriteText(Beside("game.yellow.fnt"), "info face=\"Yellow\"\nchar id=97 x=7 width=2 xadvance=3\n");
    ASSERT_EQ(session.OpenRom(romPath), TLoadOutcome::Loaded);
    session.GlyphMaps().SetGlyph(FontSet::Yellow, TGlyph{U'b', 10, 2, 3, 0});
    ASSERT_TRUE(session.GlyphMaps().Modified(FontSet::Yellow));
    session.CloseRom();

    // No map lies beside other.rom, so a Yellow map found after this open could only be left over
    // from game.rom.
    const QString other = dir.filePath(QStringLiteral("other.rom"));
    WriteBytes(other.toStdString(), MakeRom(ReleaseMK(), DefaultRomSize, 8));
    ASSERT_EQ(session.OpenRom(other), TLoadOutcome::Loaded);
    EXPECT_EQ(session.GlyphMaps().Map(FontSet::Yellow), nullptr);
    EXPECT_FALSE(session.GlyphMaps().Modified(FontSet::Yellow));
    // The history must go with the map, or an undo could bring back glyphs of the closed ROM.
    EXPECT_EQ(session.GlyphMaps().History(FontSet::Yellow)->count(), 0);
}

TEST_F(GlyphMapsTest, EditsAreStepsThatUndoAndRedoWithTheCleanState)
{
    TGlyphMaps maps;
    // Counts the signal for edits, undos and redos alike; the totals below depend on it being
    // connected before the first edit.
    QSignalSpy changed(&maps, &TGlyphMaps::MapChanged);
    const TGlyph a{U'A', 7, 3, 4, 0};
    maps.SetGlyph(FontSet::Main, a);                                // a set without a map gets one
    maps.SetGlyph(FontSet::Main, TGlyph{U'B', 11, 3, 4, 0});
    // The last argument names the glyph that gives way. Removing B and adding C is one step and
    // one signal, so a single undo restores B.
    maps.SetGlyph(FontSet::Main, TGlyph{U'C', 11, 4, 5, 0}, U'B');  // B becomes C
    ASSERT_NE(maps.Map(FontSet::Main), nullptr);
    EXPECT_FALSE(maps.Map(FontSet::Main)->Contains(U'B'));
    EXPECT_EQ(maps.Map(FontSet::Main)->Find(U'C')->Width, 4);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(maps.Modified(FontSet::Main));
    EXPECT_FALSE(maps.Modified(FontSet::Yellow));

    QUndoStack* history = maps.History(FontSet::Main);
    history->undo();
    EXPECT_TRUE(maps.Map(FontSet::Main)->Contains(U'B'));
    EXPECT_FALSE(maps.Map(FontSet::Main)->Contains(U'C'));
    history->undo();
    history->undo();
    EXPECT_EQ(maps.Map(FontSet::Main), nullptr);   // back to no map at all
    // Undoing all three steps returns to the state the history started from, which counts as
    // clean.
    EXPECT_FALSE(maps.Modified(FontSet::Main));
    history->redo();
    ASSERT_NE(maps.Map(FontSet::Main), nullptr);
    EXPECT_EQ(maps.Map(FontSet::Main)->GlyphCount(), 1);
    EXPECT_EQ(*maps.Map(FontSet::Main)->Find(U'A'), a);
    // Three edits, three undos and one redo, each signalling once: 3 + 3 + 1 = 7.
    EXPECT_EQ(changed.count(), 7);
}

TEST_F(GlyphMapsTest, RefusedEditsSayWhyAndChangeNothing)
{
    TGlyphMaps maps;
    maps.SetGlyph(FontSet::Yellow, TGlyph{U'A', 7, 3, 4, 0});
    maps.SetGlyph(FontSet::Yellow, TGlyph{U'B', 11, 3, 4, 0});
    // A copy, not a reference, so that a wrongly accepted edit would show up as a difference.
    const TGlyphMap before = *maps.Map(FontSet::Yellow);
    const int steps = maps.History(FontSet::Yellow)->count();

    struct TCase { TGlyph Glyph; std::optional<char32_t> Replaced; const char* Reason; };
    const TCase cases[] = {
        {{U'C', 366, 3, 4, 0}, std::nullopt, "past"},   // Yellow is 368 wide: 366 + 3 = 369
        {{U'C', -1, 3, 4, 0}, std::nullopt, "negative"},
        {{U'C', 7, 3, -1, 0}, std::nullopt, "negative"},
        {{U'A', 11, 3, 4, 0}, U'B', "already"},          // B renamed onto A
    };
    // The cases can share one object because each refusal must leave it as it was; map and step
    // count are compared after every case.
    for (const TCase& c : cases) {
        try {
            maps.SetGlyph(FontSet::Yellow, c.Glyph, c.Replaced);
            // This failure doesn't end the test, so the comparisons below still run for the case.
            ADD_FAILURE() << "accepted x=" << c.Glyph.X;
        } catch (const EInputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(*maps.Map(FontSet::Yellow), before);
        EXPECT_EQ(maps.History(FontSet::Yellow)->count(), steps);
    }
    // A map carries the set it was made for, and putting it in under another set is refused even
    // when it is empty.
    EXPECT_THROW(maps.SetMap(FontSet::Main, TGlyphMap(FontSet::Yellow)), EInputError);
    EXPECT_EQ(maps.Map(FontSet::Main), nullptr);
}

TEST_F(GlyphMapsTest, SaveWritesTheMapAndMarksItClean)
{
    ASSERT_EQ(session.OpenRom(romPath), TLoadOutcome::Loaded);
    // This reference is used again after the close and reopen below, so the session must keep the
    // same TGlyphMaps object throughout.
    TGlyphMaps& maps = session.GlyphMaps();
    maps.SetGlyph(FontSet::Main, TGlyph{U'A', 7, 3, 4, 0});
    // Attached after the edit, so the one signal expected is the save's change from modified to
    // clean.
    QSignalSpy modified(&maps, &TGlyphMaps::ModifiedChanged);
    const QString path = DefaultGlyphMapPath(romPath, FontSet::Main);
    maps.Save(FontSet::Main, session.CurrentPixels(FontSet::Main), path);
    EXPECT_FALSE(maps.Modified(FontSet::Main));
    ASSERT_EQ(modified.count(), 1);
    EXPECT_EQ(ReadGlyphMap(path), *maps.Map(FontSet::Main));
    EXPECT_TRUE(QFile::exists(PagePicturePath(path)));

    // Reopened, the saved map is the one beside the ROM.
    session.CloseRom();
    // The ROM itself was never saved, so the glyph can only come from the map file.
    ASSERT_EQ(session.OpenRom(romPath), TLoadOutcome::Loaded);
    ASSERT_NE(maps.Map(FontSet::Main), nullptr);
    EXPECT_TRUE(maps.Map(FontSet::Main)->Contains(U'A'));
}

} // namespace
