// quillfont as a library: one table of commands, the option table they
// share, and the one call that reads an argument list, runs the command it
// names and returns the exit status. The usage text, --help and the manual
// page are all made from these tables, so they cannot say different things.
//
// Needs a QCoreApplication (Qt's image readers and writers, and the help
// text's usage line); no display.
#pragma once

#include <QCommandLineParser>
#include <QSet>
#include <QString>
#include <QStringList>

#include <iosfwd>
#include <optional>
#include <vector>

enum TExitStatus {
    ExitDone = 0,
    ExitUsage = 1,
    ExitRefused = 2,   // unreadable file, wrong ROM, bad picture, write failure
    ExitUncoded = 3,   // picture colours without a code
    ExitTextProblem = 4,  // text too wide or with characters the map lacks; glyphs found and given differ
};

// Where a command writes: errors always go to Err, the rest to Out unless
// Quiet (-q).
struct TCommandOutput {
    std::ostream* Out = nullptr;
    std::ostream* Err = nullptr;
    bool Quiet = false;
};

// One option of the command line. Options may stand anywhere on the line.
struct TOption {
    QStringList Names;            // short name first when there is one: {"o", "output"}
    const char* ValueName;        // "OUT"; nullptr for a switch
    const char* Help;             // one sentence, for --help and the manual page
    bool EveryCommand = false;    // taken by every command (-q); else by the commands that list it
};

// One usage line of a command and what it does. Text is one paragraph,
// wrapped where it is shown.
struct TUsageLine {
    const char* Usage;  // after the command's name, "ROM PICTURE -o OUT"; nullptr continues the line before
    const char* Text;
};

// A command as its handler sees it: the positional arguments after the
// command's name (as many as the table says) and the options given, each
// value option at most once and only those the command takes.
class TInvocation {
public:
    // `undecodable`: the arguments, as decoded, that were not valid UTF-8.
    TInvocation(const QStringList& arguments, const QCommandLineParser& parser, const QSet<QString>& undecodable,
                const TCommandOutput& io);

    const QStringList& Arguments() const { return arguments_; }
    const TCommandOutput& Io() const { return io_; }
    // The value of a value option, by any of its names; none when not given.
    std::optional<QString> Value(const QString& option) const;
    // Whether a switch (or a value option) is given.
    bool IsSet(const QString& option) const;
    // Whether the value option's value came from valid UTF-8 (the shell's
    // bytes decode to what it says).
    bool IsValidText(const QString& option) const;

private:
    QStringList arguments_;
    const QCommandLineParser& parser_;
    const QSet<QString>& undecodable_;
    TCommandOutput io_;
};

// A handler's usage error: the dispatcher prints it as UsageError does and
// returns ExitUsage.
struct TUsageError {
    QString Message;
};

using TCommandHandler = int (*)(const TInvocation&);

// One row of the command table: adding a command is a row and its handler.
struct TCommand {
    const char* Name;                // "import"
    const char* Arguments;           // the positional arguments, "ROM PICTURE"; one word each
    QStringList Options;             // the options it takes besides the EveryCommand ones, by first name
    std::vector<TUsageLine> Help;    // at least one line
    TCommandHandler Run;
};

// One exit status and what it means, for --help and the manual page.
struct TExitStatusHelp {
    int Status;
    const char* Text;
};

const std::vector<TCommand>& CommandTable();
const std::vector<TOption>& OptionTable();
const std::vector<TExitStatusHelp>& ExitStatusTable();

// The program's own texts around the tables: what it is in a few words (the
// manual page's name line), what it does (one paragraph), sections on what
// several commands share, and an example, a command or a remark a line.
struct TTextSection {
    const char* Title;                    // "Glyph maps"
    std::vector<const char*> Paragraphs;  // each wrapped where it is shown
};
struct TProgramText {
    const char* Summary;
    const char* Description;
    std::vector<TTextSection> Sections;   // after the commands
    std::vector<const char*> Example;
};
const TProgramText& ProgramText();

// Runs quillfont with `arguments` (those after the program's name) and
// returns the exit status; output and errors go to the streams.
int RunQuillfont(const QStringList& arguments, std::ostream& out, std::ostream& err);
// The same with main's argc and argv (argv[0] the program): arguments are the
// shell's bytes, read as UTF-8.
int RunQuillfont(int argc, char** argv, std::ostream& out, std::ostream& err);

// What --help prints.
QString HelpText();

// The manual page, in roff, as packaging/quillfont.1 holds it.
QString ManPage();

// A usage error: "quillfont: <message>" and the hint on io's error stream;
// returns ExitUsage.
int UsageError(const TCommandOutput& io, const QString& message);
