// quillfont's command table, run in-process: the library is called with an
// argument list and string streams, as the program calls it with its own.
// The rows are complete, the dispatcher's rules hold for every row, and
// --help and the committed manual page are made from the table.
#include "Cli.h"

#include "support/RomFactory.h"

#include "QuillfontProcess.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Each call gets fresh streams, so Out and Err hold only what this one run wrote and runs cannot
// mix their text.
TRun RunInProcess(const QStringList& arguments)
{
    std::ostringstream out, err;
    TRun run;
    run.Status = RunQuillfont(arguments, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

// The match is exact and case-sensitive. An empty part is found in any text, so callers add line
// breaks or spaces to make a match mean something.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string Std(const QString& text)
{
    return text.toStdString();
}

TEST(CommandTable, EveryRowHasUsageHelpAndAHandlerAndNamesOnlyKnownOptions)
{
    // Holds the first name of each option that not every command takes. A command's Options must
    // use that same first name; another alias, or an option marked EveryCommand, fails the lookup
    // below.
    QSet<QString> options;
    for (const TOption& option : OptionTable()) {
        // Fatal, because first() on an empty list is invalid.
        ASSERT_FALSE(option.Names.isEmpty());
        EXPECT_NE(std::string(option.Help), "") << Std(option.Names.first());
        if (!option.EveryCommand)
            options.insert(option.Names.first());
    }
    QSet<QString> names;
    // Without this an empty table would pass, as the loop below would check nothing.
    ASSERT_FALSE(CommandTable().empty());
    for (const TCommand& command : CommandTable()) {
        SCOPED_TRACE(command.Name);
        EXPECT_FALSE(names.contains(QLatin1String(command.Name))) << "named twice";
        names.insert(QLatin1String(command.Name));
        EXPECT_NE(command.Run, nullptr);
        EXPECT_NE(std::string(command.Arguments), "");
        // Fatal, because front() on an empty container is undefined.
        ASSERT_FALSE(command.Help.empty());
        EXPECT_NE(command.Help.front().Usage, nullptr) << "the first help line must show the usage";
        for (const TUsageLine& line : command.Help)
            EXPECT_NE(std::string(line.Text), "");
        for (const QString& option : command.Options)
            EXPECT_TRUE(options.contains(option)) << Std(option) << " is not an option of the table, or every command's";
    }
}

TEST(CommandTable, HelpListsEveryCommandOptionAndExitStatus)
{
    const TRun run = RunInProcess({"--help"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    // Equality alone would still hold if HelpText() dropped a row, so the loops below look for
    // each table entry in the printed text.
    EXPECT_EQ(run.Out, Std(HelpText()));
    for (const TCommand& command : CommandTable()) {
        for (const TUsageLine& line : command.Help) {
            // Usage may be null on help lines after the first; those carry only text.
            if (line.Usage) {
                // The line break and two-space indent tie the match to the start of a line, so a
                // command named in passing does not count.
                EXPECT_TRUE(Contains(run.Out, std::string("\n  ") + command.Name + " " + line.Usage))
                    << command.Name << " " << line.Usage;
            }
        }
    }
    for (const TOption& option : OptionTable())
        EXPECT_TRUE(Contains(run.Out, "--" + Std(option.Names.last()))) << Std(option.Names.last());
    for (const TExitStatusHelp& status : ExitStatusTable()) {
        // The text's first words, which stand on the status's own line.
        const std::string text = status.Text;
        // If the text has no space, find gives npos and substr takes the whole text. A status 2
        // with the text "cannot read" would be looked up as a line starting "  2  cannot".
        EXPECT_TRUE(Contains(run.Out, "\n  " + std::to_string(status.Status) + "  " + text.substr(0, text.find(' '))))
            << status.Status;
    }
}

TEST(CommandTable, CommittedManualPageIsTheOneTheTableMakes)
{
    QFile file(QStringLiteral(QFE_SOURCE_DIR "/packaging/quillfont.1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << Std(file.fileName());
    const QString committed = QString::fromUtf8(file.readAll());
    const QString made = ManPage();
    // The page is written before the comparison below reports the difference, so the file its
    // message names is already there. If it cannot be opened, the test still fails.
    if (committed != made) {
        // Left beside the test for copying over packaging/quillfont.1.
        QFile out(QStringLiteral("quillfont.1"));
        if (out.open(QIODevice::WriteOnly))
            out.write(made.toUtf8());
    }
    EXPECT_EQ(Std(committed), Std(made)) << "the table changed: copy the page this test wrote to "
                                            "tests/quillfont.1 in the build folder over packaging/quillfont.1";
    // Looks in the generated page, not the committed one, for each command name in roff bold.
    for (const TCommand& command : CommandTable())
        EXPECT_TRUE(made.contains(QStringLiteral("\\fB%1\\fR").arg(QLatin1String(command.Name)))) << command.Name;
}

// The dispatcher's usage errors, the same for every row: status 1, the
// message and the hint on the error stream, nothing on the output.
TEST(CommandTable, DispatcherRefusesWhatNoRowTakes)
{
    // Message is the start of the expected error text. Entries ending in a line break fix the
    // whole first line; the others leave its tail open. The argument count leaves out the command
    // name, so export with three files reports 3.
    const struct {
        QStringList Args;
        const char* Message;
    } cases[] = {
        {{}, "quillfont: no command given ("},
        {{"frobnicate", "game.rom"}, "quillfont: unknown command 'frobnicate' ("},
        {{"INFO", "game.rom"}, "quillfont: unknown command 'INFO' ("},
        {{"info"}, "quillfont: info takes ROM, got 0 arguments\n"},
        {{"export", "game.rom", "a.png", "b.png"}, "quillfont: export takes ROM PICTURE, got 3 arguments\n"},
        {{"info", "game.rom", "-o", "x.rom"}, "quillfont: -o is only for import"},
        {{"export", "game.rom", "f.png", "--patch", "x.bps"}, "quillfont: --patch is only for import"},
        {{"import", "game.rom", "f.png", "--output", "a.rom", "-o", "b.rom"}, "quillfont: -o given more than once\n"},
        {{"--bogus", "info", "game.rom"}, "quillfont: Unknown option 'bogus'.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Std(c.Args.join(' ')));
        const TRun run = RunInProcess(c.Args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        // rfind with position 0 can match only at the very start, so 0 means the text begins with
        // Message; otherwise it returns npos.
        EXPECT_EQ(run.Err.rfind(c.Message, 0), 0u) << run.Err;
        EXPECT_TRUE(Contains(run.Err, "\nTry 'quillfont --help' for more information.\n")) << run.Err;
    }
}

// A command runs in-process with its output on the given streams; -q may
// stand anywhere and silences it.
TEST(CommandTable, CommandsRunInProcessOnTheGivenStreams)
{
    // Removes the folder and the ROM when it goes out of scope, so it must outlive the runs below.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString rom = dir.filePath(QStringLiteral("game.rom"));
    WriteBytes(rom.toStdString(), MakeRom(ReleaseG(), DefaultRomSize, 5));

    const TRun info = RunInProcess({"info", rom});
    ASSERT_EQ(info.Status, 0) << info.Err;
    EXPECT_EQ(info.Err, "");
    // The line breaks on both sides demand a complete line, so a longer serial that merely
    // contains this one fails.
    EXPECT_TRUE(Contains(info.Out, "\nserial: " + std::string(ReleaseG().Serial) + "\n")) << info.Out;

    const TRun quiet = RunInProcess({"info", rom, "-q"});
    EXPECT_EQ(quiet.Status, 0);
    EXPECT_EQ(quiet.Out, "");

    // An unreadable file gives status 2, apart from the 1 of usage errors, and the message must
    // name the file.
    const TRun missing = RunInProcess({"info", dir.filePath(QStringLiteral("missing.rom"))});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_EQ(missing.Out, "");
    EXPECT_TRUE(Contains(missing.Err, "missing.rom")) << missing.Err;

    const TRun version = RunInProcess({"--version"});
    EXPECT_EQ(version.Status, 0);
    // Only the prefix is checked, so a new version number does not break the test.
    EXPECT_EQ(version.Out.rfind("quillfont ", 0), 0u) << version.Out;
}

} // namespace
