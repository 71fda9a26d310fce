// A bounded run of the seeded random editing session (tests/longrun) driven
// through the edit-box tool's and the document's operations: thousands of
// strokes, clicks, scrolls, set switches, italic toggles, undos and redos,
// imports, exports, saves and reopens, each checked against the plain
// model, with the views redrawn from the signals checked against a fresh
// drawing. The standalone qfe-longrun runs the same session for minutes.
#include "longrun/SessionRunDriver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Per seed: enough for the rarest operations (close and open, undo all) to
// come up dozens of times, a few seconds in a release build.
constexpr int kOperations = 4000;

struct TSessionRunCase {
    const char* Name;
    std::uint32_t Seed;
    TSessionRunRom Rom;
};

void PrintTo(const TSessionRunCase& c, std::ostream* os)
{
    *os << c.Name << ", seed " << c.Seed;
}

const TSessionRunCase SessionRunCases[] = {
    {"ReleaseMKPlainValidChecksum", 20241215u, {&ReleaseMK, false, true}},
    {"ReleaseGCopierDumpStaleChecksum", 8u, {&ReleaseG, true, false}},
};

class SessionLongRun : public ::testing::TestWithParam<TSessionRunCase> {};

TEST_P(SessionLongRun, EveryOperationMatchesTheModelAndEverySaveItsBytes)
{
    const TSessionRunCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSessionRunDriver run(dir.path(), c.Rom, c.Seed);
    ASSERT_TRUE(run.Start()) << run.Failure();
    for (int i = 0; i < kOperations; ++i)
        ASSERT_TRUE(run.Step()) << run.Failure();
    ASSERT_TRUE(run.Finish()) << run.Failure();

    // The run did what it is there for: every kind of operation ran, the
    // history grew deep, imports made steps and imports of the document's
    // own picture made none, and every kind of refusal came up.
    for (int op = 0; op < int(TSessionOp::Count); ++op)
        EXPECT_GT(run.Count(TSessionOp(op)), 0) << SessionOpName(TSessionOp(op));
    EXPECT_GT(run.SavesChecked(), 30);
    EXPECT_GT(run.ExportsChecked(), 20);
    EXPECT_GT(run.RefusedSaves() + run.FailedSaves(), 0);
    EXPECT_GT(run.ImportSteps(), 10);
    EXPECT_GT(run.ImportsWithoutStep(), 10);
    EXPECT_GT(run.RefusedOpens(), 5);
    EXPECT_GT(run.UndoAllChecks(), 10);
    EXPECT_GT(run.DeepestHistory(), 40);
    EXPECT_GT(run.PixelsPainted(), 2000);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SessionLongRun, ::testing::ValuesIn(SessionRunCases),
                         [](const ::testing::TestParamInfo<TSessionRunCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
