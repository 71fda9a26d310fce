// A short run of the seeded random editing session (tests/longrun) in the
// real window: pointer moves, clicks, drags, scrolls, set switches, italic
// toggles, undos and redos, imports, exports and saves made of the events a
// user's hand makes, each checked against the plain model, and a final save
// that must hold exactly the model's pixels. It keeps the window's wiring
// honest; the long run of the editing rules drives the session directly
// (tests/editor/SessionLongRunTest.cpp and qfe-longrun).
#include "AppFixture.h"

#include "longrun/WindowRunDriver.h"
#include "support/RomFactory.h"

namespace {

// Per seed: enough for every kind of operation to come up several times
// (the rarest, close and open, about ten times).
constexpr int kOperations = 400;

struct TLongRunCase {
    const char* Name;
    std::uint32_t Seed;
    const TRelease& (*Release)();
};

void PrintTo(const TLongRunCase& c, std::ostream* os)
{
    *os << c.Name << ", seed " << c.Seed;
}

const TLongRunCase LongRunCases[] = {
    {"ReleaseMK", 20241215u, &ReleaseMK},
    {"ReleaseG", 7u, &ReleaseG},
};

class LongRun : public AppFixture, public ::testing::WithParamInterface<TLongRunCase> {};

TEST_P(LongRun, RandomEditingSessionSavesExactlyTheModelsPixels)
{
    const TLongRunCase& c = GetParam();
    const TRelease& release = c.Release();
    const std::vector<std::uint8_t> rom = MakeRom(release, DefaultRomSize, c.Seed);
    const QString romPath = WriteTempFile(QStringLiteral("start.rom"), rom);

    TLongRunDriver run(*Form, *Dialogs, TempDir.path(), rom, release, c.Seed);
    ASSERT_TRUE(run.Start(romPath)) << run.Failure();
    for (int i = 0; i < kOperations; ++i)
        ASSERT_TRUE(run.Step()) << run.Failure();
    ASSERT_TRUE(run.Finish()) << run.Failure();

    // The session did what it is there for: every kind of operation ran,
    // painting reached the saved files, and the last file differs from the
    // one opened.
    for (int op = 0; op < int(TRunOp::Count); ++op)
        EXPECT_GT(run.Count(TRunOp(op)), 0) << RunOpName(TRunOp(op));
    EXPECT_GT(run.SavesChecked(), 5);
    EXPECT_GT(run.ExportsChecked(), 5);
    EXPECT_GT(run.PixelsPainted(), 200);
    const std::vector<std::uint8_t> final = ReadBytes(TempPath(QStringLiteral("final.rom")).toStdString());
    EXPECT_EQ(final.size(), rom.size());
    EXPECT_NE(final, rom);
    EXPECT_TRUE(Dialogs->OpenAnswers.empty() && Dialogs->SaveAnswers.empty()) << "a scripted dialog never came";
}

INSTANTIATE_TEST_SUITE_P(Seeds, LongRun, ::testing::ValuesIn(LongRunCases),
                         [](const ::testing::TestParamInfo<TLongRunCase>& info) { return std::string(info.param.Name); });

} // namespace
