// The dispatcher over the command table, and --help and the manual page made
// from the tables.
#include "Cli.h"

#include <QCommandLineOption>
#include <QStringDecoder>

#include <algorithm>
#include <ostream>

namespace {

// Help text is wrapped to this many characters a line.
constexpr int HelpWidth = 76;
// Where a command's help text starts in --help ("  " and the usage line).
constexpr int HelpTextColumn = 32;

const char* const UsageHint = "Try 'quillfont --help' for more information.";

// The streams take bytes, so text is converted to the locale's encoding at the moment it is
// written.
std::string Local(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// The words of `text` in lines of at most `width` characters (a longer word
// stands alone), each line but the first led by `indent` spaces and the
// first by `firstIndent`.
QStringList Wrap(const QString& text, int indent, int firstIndent, int width = HelpWidth)
{
    // The indent counts towards the width. With width 10 and indents of 2, "aaaa bbb cc" gives "
    // aaaa bbb", exactly 10 characters, and then "  cc".
    QStringList lines;
    QString line = QString(firstIndent, QLatin1Char(' '));
    // True while the line holds only its indent. It keeps an overlong word from leaving a blank
    // line before it.
    bool empty = true;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!empty && line.size() + 1 + word.size() > width) {
            lines << line;
            line = QString(indent, QLatin1Char(' '));
            empty = true;
        }
        if (!empty)
            line += QLatin1Char(' ');
        line += word;
        empty = false;
    }
    // Added even when there were no words, so the result has at least one line and callers may use
    // first() unchecked.
    lines << line;
    return lines;
}

// "a", "a or b", "a, b or c" (with `last` "or"; "and" likewise).
QString JoinList(const QStringList& items, const QString& last)
{
    // No items give an empty string and a single item stands alone, without the joining word.
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') + last + QLatin1Char(' ')
           + items.last();
}

QString CommandNames()
{
    QStringList names;
    for (const TCommand& command : CommandTable())
        names << QLatin1String(command.Name);
    return JoinList(names, QStringLiteral("or"));
}

// An option as messages name it: "-o" when it has a one-letter name, else "--patch".
QString OptionShown(const TOption& option)
{
    const QString& first = option.Names.first();
    return (first.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + first;
}

const TCommand* FindCommand(const QString& name)
{
    // Names must match exactly, case included. A null result makes Run() report an unknown
    // command.
    const auto& table = CommandTable();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const TCommand& c) { return name == QLatin1String(c.Name); });
    return found == table.end() ? nullptr : &*found;
}

// The parser with every option of the table, Qt's --help and --version, and
// the positional arguments as the help text lists them. Returns those two.
struct TBuiltInOptions {
    // Handed back because these two are not in OptionTable(): Run() tests them and ManPage() lists
    // them.
    QCommandLineOption Help, Version;
};
TBuiltInOptions SetUpParser(QCommandLineParser& parser)
{
    QString description = QString::fromUtf8(ProgramText().Description);
    description = Wrap(description, 0, 0).join(QLatin1Char('\n'));
    description += QStringLiteral("\n\nCommands:\n");
    for (const TCommand& command : CommandTable()) {
        for (const TUsageLine& line : command.Help) {
            // Stays empty for a row without a usage line, whose text then continues the entry
            // above it in the same column.
            QString head;
            if (line.Usage)
                head = QStringLiteral("  ") + QLatin1String(command.Name) + QLatin1Char(' ') + QLatin1String(line.Usage);
            QStringList text;
            // The head overwrites as many leading spaces as it is long, so the text stays in its
            // column: a head of 20 characters leaves 12 spaces. At 31 one space is left, and from
            // 32 on the head gets a line of its own.
            if (head.size() < HelpTextColumn) {
                text = Wrap(QString::fromUtf8(line.Text), HelpTextColumn, HelpTextColumn);
                text.first().replace(0, head.size(), head);
            } else {
                text = QStringList{head} + Wrap(QString::fromUtf8(line.Text), HelpTextColumn, HelpTextColumn);
            }
            description += text.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
    }
    for (const TTextSection& section : ProgramText().Sections) {
        description += QStringLiteral("\n") + QString::fromUtf8(section.Title) + QStringLiteral(":\n");
        QStringList paragraphs;
        for (const char* paragraph : section.Paragraphs)
            paragraphs << Wrap(QString::fromUtf8(paragraph), 2, 2).join(QLatin1Char('\n'));
        description += paragraphs.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
    }
    description += QStringLiteral("\nExample:\n");
    for (const char* line : ProgramText().Example)
        description += QStringLiteral("  ") + QLatin1String(line) + QLatin1Char('\n');
    // No line break here, as each status row below begins with one.
    description += QStringLiteral("\nExit status:");
    for (const TExitStatusHelp& status : ExitStatusTable()) {
        QStringList text = Wrap(QString::fromUtf8(status.Text), 5, 5);
        // A one-digit status makes exactly the five characters it replaces, such as "  2  ", and
        // so lines up with the wrapped lines below it.
        text.first().replace(0, 5, QStringLiteral("  %1  ").arg(status.Status));
        description += QLatin1Char('\n') + text.join(QLatin1Char('\n'));
    }
    parser.setApplicationDescription(description);

    // Braces evaluate from left to right, so help is registered before version, and both before
    // the table's options.
    TBuiltInOptions builtIn{parser.addHelpOption(), parser.addVersionOption()};
    for (const TOption& option : OptionTable()) {
        // A row without a value name becomes a plain flag; one with a value name makes the parser
        // expect a value.
        parser.addOption(option.ValueName ? QCommandLineOption(option.Names, QString::fromUtf8(option.Help),
                                                               QString::fromUtf8(option.ValueName))
                                          : QCommandLineOption(option.Names, QString::fromUtf8(option.Help)));
    }
    // These entries only feed the help text. The parser does not enforce them, so Run() counts the
    // arguments itself.
    parser.addPositionalArgument(QStringLiteral("command"), CommandNames() + QLatin1Char('.'),
                                 QStringLiteral("COMMAND"));
    parser.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("The command's files."),
                                 QStringLiteral("ARGUMENTS..."));
    return builtIn;
}

// Qt's help text names the program as it was started (a build path, say);
// ours names it as users type it.
QString HelpOf(const QCommandLineParser& parser)
{
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    // "Usage: /build/bin/quillfont [options] COMMAND" becomes "Usage: quillfont [options]
    // COMMAND". If the text does not have this form, it is returned unchanged.
    const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
    if (text.startsWith(usage) && options > 0)
        text.replace(0, options, usage + QStringLiteral("quillfont"));
    return text;
}

// ---- the manual page -------------------------------------------------------

// Running text for roff: backslashes escaped, a dash that begins a word (an
// option) as a minus sign; a line starting with a dot or a quote guarded.
QString RoffText(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // "--help" becomes "\-\-help", the second dash because it follows another dash, while the
        // dash in "well-known" stays a hyphen.
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\e");
        else if (c == QLatin1Char('-') && (i == 0 || QStringLiteral(" ([|-").contains(text[i - 1])))
            out += QStringLiteral("\\-");
        else
            out += c;
    }
    return out;
}

// A paragraph wrapped into roff source lines.
QString RoffParagraph(const QString& text)
{
    // Escaping comes before wrapping, so the added characters count towards the 78. The guard has
    // to come after it, because only then is it known which words start a line. "\&" prints
    // nothing but keeps roff from reading the line as a request.
    QStringList lines = Wrap(RoffText(text), 0, 0, 78);
    for (QString& line : lines)
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QStringLiteral("\\&"));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A usage line in roff: options and literal words bold, placeholders (words
// starting with a capital) italic, brackets, parentheses and bars plain.
QString RoffUsage(const QString& usage)
{
    QStringList words;
    for (const QString& token : usage.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString word;
        QString part;
        // Ends the current run of ordinary characters and puts it in its font. "[-o FILE]" comes
        // out as "[\fB\-o\fR \fIFILE\fR]", with the brackets outside the font changes.
        auto flush = [&] {
            if (part.isEmpty())
                return;
            const bool placeholder = part[0].isUpper();
            word += (placeholder ? QStringLiteral("\\fI") : QStringLiteral("\\fB")) + RoffText(part)
                    + QStringLiteral("\\fR");
            part.clear();
        };
        for (const QChar c : token) {
            if (QStringLiteral("[]()|").contains(c)) {
                flush();
                word += c;
            } else {
                part += c;
            }
        }
        // A token that does not end in a bracket or bar still has its last run pending.
        flush();
        words << word;
    }
    return words.join(QLatin1Char(' '));
}

QString RoffOption(const QStringList& names, const QString& valueName)
{
    // The names "o" and "output" with the value "FILE" give "\fB\-o\fR, \fB\-\-output\fR
    // \fIFILE\fR".
    QStringList shown;
    for (const QString& name : names)
        shown << RoffUsage((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    QString line = shown.join(QStringLiteral(", "));
    if (!valueName.isEmpty())
        line += QLatin1Char(' ') + RoffUsage(valueName);
    return line;
}

} // namespace

// Run() makes one only after its own checks, so a command can rely on having the number of
// arguments its table row asks for.
TInvocation::TInvocation(const QStringList& arguments, const QCommandLineParser& parser,
                         const QSet<QString>& undecodable, const TCommandOutput& io)
    : arguments_(arguments), parser_(parser), undecodable_(undecodable), io_(io)
{
}

std::optional<QString> TInvocation::Value(const QString& option) const
{
    // No value tells an option that was not given from one given an empty value.
    if (!parser_.isSet(option))
        return std::nullopt;
    return parser_.value(option);
}

bool TInvocation::IsSet(const QString& option) const
{
    return parser_.isSet(option);
}

bool TInvocation::IsValidText(const QString& option) const
{
    if (undecodable_.isEmpty() || !parser_.isSet(option))
        return true;
    // The value stood alone after the option, or after "--name=".
    const QString value = parser_.value(option);
    // The set holds whole arguments in decoded form, which for a separate value is the value
    // itself.
    if (undecodable_.contains(value))
        return false;
    // The parser has cut off the "--name=" part, so the argument is put together again for the
    // lookup. Every name in the row is tried, since the user may have typed another one than the
    // caller asks about.
    for (const TOption& row : OptionTable())
        if (row.Names.contains(option))
            for (const QString& name : row.Names)
                if (undecodable_.contains(QStringLiteral("--") + name + QLatin1Char('=') + value))
                    return false;
    return true;
}

// Returns the status, so that a caller can report the error and leave in one statement.
int UsageError(const TCommandOutput& io, const QString& message)
{
    *io.Err << "quillfont: " << Local(message) << '\n' << UsageHint << '\n';
    return ExitUsage;
}

namespace {

// The checks run from the general to the particular: syntax, help and version, command name,
// argument count, then options. The command starts only when all have passed, so a command line
// refused here has had no effect.
int Run(const QStringList& arguments, const QSet<QString>& undecodable, std::ostream& out, std::ostream& err)
{
    TCommandOutput io{&out, &err, false};
    QCommandLineParser parser;
    const TBuiltInOptions builtIn = SetUpParser(parser);
    // parse() reports a failure to the caller, where process() would print it and end the program.
    // It skips the first entry as the program name, hence the one put in front.
    if (!parser.parse(QStringList{QStringLiteral("quillfont")} + arguments))
        return UsageError(io, parser.errorText());
    // addHelpOption() registers --help-all as well, which prints the same text here. Help comes
    // before the command checks, so it works without a command.
    if (parser.isSet(builtIn.Help) || parser.isSet(QStringLiteral("help-all"))) {
        out << Local(HelpOf(parser));
        return ExitDone;
    }
    if (parser.isSet(builtIn.Version)) {
        out << "quillfont " << QUILLFONT_VERSION << '\n';
        return ExitDone;
    }

    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return UsageError(io, QStringLiteral("no command given (%1)").arg(CommandNames()));
    const QString name = args.takeFirst();
    const TCommand* command = FindCommand(name);
    if (!command)
        return UsageError(io, QStringLiteral("unknown command '%1' (%2)").arg(name, CommandNames()));
    // The table's text serves twice: its words are counted for the check and shown in the message.
    // "IN OUT" would ask for two arguments, and an empty text for none.
    const QString wanted = QLatin1String(command->Arguments);
    const qsizetype count = wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    if (args.size() != count)
        return UsageError(io, QStringLiteral("%1 takes %2, got %3 argument%4")
                                  .arg(name, wanted)
                                  .arg(args.size())
                                  .arg(args.size() == 1 ? QString() : QStringLiteral("s")));

    // Refuses an option that was given but that this command does not take, instead of ignoring
    // it. Commands list an option by its first name in the table, so another of its names there
    // would not match.
    for (const TOption& option : OptionTable()) {
        if (option.EveryCommand || command->Options.contains(option.Names.first())
            || !parser.isSet(option.Names.first()))
            continue;
        // Gathered from the table, so the message names the commands that do accept the option.
        QStringList takers;
        for (const TCommand& c : CommandTable())
            if (c.Options.contains(option.Names.first()))
                takers << QLatin1String(c.Name);
        return UsageError(io, QStringLiteral("%1 is only for %2").arg(OptionShown(option), JoinList(takers, QStringLiteral("and"))));
    }
    // value() returns only the last of several values, so the earlier ones would be lost without a
    // word. Repeating a plain flag changes nothing and is allowed.
    for (const TOption& option : OptionTable())
        if (option.ValueName && parser.values(option.Names.first()).size() > 1)
            return UsageError(io, QStringLiteral("%1 given more than once").arg(OptionShown(option)));

    io.Quiet = parser.isSet(QStringLiteral("q"));
    try {
        // A command can throw TUsageError for a mistake that the tables cannot express, and it
        // ends with the same hint and status as the checks above. Other exceptions that leave the
        // command go on to the caller.
        return command->Run(TInvocation(args, parser, undecodable, io));
    } catch (const TUsageError& e) {
        return UsageError(io, e.Message);
    }
}

} // namespace

int RunQuillfont(const QStringList& arguments, std::ostream& out, std::ostream& err)
{
    // Text that is already decoded has no undecodable arguments, so IsValidText() holds for every
    // option.
    return Run(arguments, {}, out, err);
}

int RunQuillfont(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    QStringList arguments;
    QSet<QString> undecodable;
    // Starts at 1 to leave out the program name, which Run() supplies itself.
    for (int i = 1; i < argc; ++i) {
        // Stateless: a sequence cut short at the end is an error too.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString argument = decoder(QByteArray(argv[i]));
        // Decoding puts replacement characters where the bad bytes were, and that form is
        // remembered because the parser will return the same one. Nothing is refused yet; a
        // command can ask about a value through IsValidText().
        if (decoder.hasError())
            undecodable.insert(argument);
        arguments << argument;
    }
    return Run(arguments, undecodable, out, err);
}

QString HelpText()
{
    QCommandLineParser parser;
    // Nothing is parsed: registering the options and the description is enough for the help text.
    SetUpParser(parser);
    return HelpOf(parser);
}

QString ManPage()
{
    QCommandLineParser parser;
    // Needed here for the names and descriptions of Qt's own two options; the rest of the page
    // comes straight from the tables.
    const TBuiltInOptions builtIn = SetUpParser(parser);
    const TProgramText& program = ProgramText();

    // Put before the command in each synopsis line. A first name of "q" gives "[\fB\-q\fR] ",
    // whose closing space separates it from what follows.
    QString everyCommand;
    for (const TOption& option : OptionTable())
        if (option.EveryCommand)
            everyCommand += QLatin1Char('[') + RoffOption({option.Names.first()}, QString()) + QStringLiteral("] ");

    // The date field is left empty, so the same tables give the same page on any day.
    QString page = QStringLiteral(".TH QUILLFONT 1 \"\" \"Quillmarch Font Editor\" \"User Commands\"\n"
                                  ".SH NAME\n"
                                  "quillfont \\- ")
                   + RoffText(QString::fromUtf8(program.Summary)) + QStringLiteral("\n.SH SYNOPSIS\n");
    QStringList synopsis;
    for (const TCommand& command : CommandTable())
        for (const TUsageLine& line : command.Help)
            if (line.Usage)
                synopsis << QStringLiteral(".B quillfont\n") + everyCommand
                                + RoffUsage(QLatin1String(command.Name) + QLatin1Char(' ') + QLatin1String(line.Usage))
                                + QLatin1Char('\n');
    synopsis << QStringLiteral(".B quillfont\n") + RoffUsage(QStringLiteral("--help | --version")) + QLatin1Char('\n');
    // ".br" forces a line break between the forms, which roff would otherwise run together into
    // one paragraph.
    page += synopsis.join(QStringLiteral(".br\n"));

    page += QStringLiteral(".SH DESCRIPTION\n") + RoffParagraph(QString::fromUtf8(program.Description));
    page += QStringLiteral(".SH COMMANDS\n");
    for (const TCommand& command : CommandTable())
        for (const TUsageLine& line : command.Help) {
            // ".TP" starts an entry with the usage line as its tag. A row without one uses ".IP",
            // which adds an indented paragraph to the entry before it.
            if (line.Usage)
                page += QStringLiteral(".TP\n")
                        + RoffUsage(QLatin1String(command.Name) + QLatin1Char(' ') + QLatin1String(line.Usage))
                        + QLatin1Char('\n');
            else
                page += QStringLiteral(".IP\n");
            page += RoffParagraph(QString::fromUtf8(line.Text));
        }

    for (const TTextSection& section : program.Sections) {
        page += QStringLiteral(".SH ") + QString::fromUtf8(section.Title).toUpper() + QLatin1Char('\n');
        // ".SH" already begins a paragraph, so ".PP" goes only between paragraphs.
        bool first = true;
        for (const char* paragraph : section.Paragraphs) {
            if (!first)
                page += QStringLiteral(".PP\n");
            page += RoffParagraph(QString::fromUtf8(paragraph));
            first = false;
        }
    }
    page += QStringLiteral(".SH OPTIONS\n");
    // A flag has a null value name, which turns into an empty string, and RoffOption() then leaves
    // the value out.
    for (const TOption& option : OptionTable())
        page += QStringLiteral(".TP\n") + RoffOption(option.Names, QString::fromUtf8(option.ValueName))
                + QLatin1Char('\n') + RoffParagraph(QString::fromUtf8(option.Help));
    // These are missing from OptionTable(), so they are taken from the parser and close the list.
    for (const QCommandLineOption& option : {builtIn.Help, builtIn.Version})
        page += QStringLiteral(".TP\n") + RoffOption(option.names(), QString()) + QLatin1Char('\n')
                + RoffParagraph(option.description());

    page += QStringLiteral(".SH EXIT STATUS\n");
    for (const TExitStatusHelp& status : ExitStatusTable())
        page += QStringLiteral(".TP\n.B %1\n").arg(status.Status) + RoffParagraph(QString::fromUtf8(status.Text));

    // ".nf" stops roff from filling lines, so the example keeps its own line breaks up to ".fi".
    // For the same reason its lines are escaped but not wrapped.
    page += QStringLiteral(".SH EXAMPLE\n.nf\n");
    for (const char* line : program.Example)
        page += RoffText(QString::fromUtf8(line)) + QLatin1Char('\n');
    page += QStringLiteral(".fi\n.SH SEE ALSO\n.BR quillmarch-font-editor (1)\n");
    return page;
}
