// quillfont: the Quillmarch fonts in and out of a ROM image from the command
// line. This file reads the arguments; the commands live in Commands.cpp.
#include "Commands.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <string>

namespace {

const char* const kDescription =
    "Reads and writes the two pixel fonts (Main and Yellow) of a Quillmarch\n"
    "cartridge ROM image, for scripts. ROM may be a plain image or a copier's\n"
    "interleaved dump; an import writes it back in the layout it had.\n"
    "\n"
    "Commands:\n"
    "  info ROM                      The file's layout, the release (serial and\n"
    "                                font offsets), the header checksum and the\n"
    "                                rule a save applies to it, and, for each\n"
    "                                font set, how many pixels carry each code;\n"
    "                                one \"key: value\" a line.\n"
    "  export ROM PICTURE            Writes both sets as one 392 x 14 picture:\n"
    "                                PICTURE.bmp (32-bit BMP, as the editor's\n"
    "                                Export BMP) or PICTURE.png.\n"
    "  import ROM PICTURE -o OUT     Copies the picture into ROM's font sets, as\n"
    "                                the editor's Import BMP does, and writes the\n"
    "                                whole ROM to OUT (OUT may be ROM itself).\n"
    "  import ROM PICTURE --patch P  Writes a patch from ROM to the imported ROM\n"
    "                                instead: P.bps or P.ips. With -o as well,\n"
    "                                writes both.\n"
    "                                A colour without a code stops an import\n"
    "                                before anything is written.\n"
    "\n"
    "Example:\n"
    "  quillfont export game.rom fonts.png\n"
    "  (edit fonts.png, keeping to the palette)\n"
    "  quillfont import game.rom fonts.png --patch fonts.bps -o new.rom\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  usage error\n"
    "  2  input refused: a file that cannot be read, a wrong ROM, a bad\n"
    "     picture, a patch that cannot be written, or a write that failed\n"
    "  3  the picture has colours without a code (import; nothing written)";

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "quillfont: %s\nTry 'quillfont --help' for more information.\n", message.c_str());
    return ExitUsage;
}

// The number of arguments each command takes after its name.
int ArgumentsOf(const QString& command)
{
    if (command == QLatin1String("info"))
        return 1;
    if (command == QLatin1String("export") || command == QLatin1String("import"))
        return 2;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillfont"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLFONT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("import: the file to write the new ROM image to."),
                                          QStringLiteral("OUT"));
    const QCommandLineOption patchOption(QStringLiteral("patch"),
                                         QStringLiteral("import: the patch file to write (.bps or .ips)."),
                                         QStringLiteral("PATCH"));
    const QCommandLineOption quietOption({QStringLiteral("q"), QStringLiteral("quiet")},
                                         QStringLiteral("Print nothing but errors; info then only checks the ROM."));
    parser.addOption(outputOption);
    parser.addOption(patchOption);
    parser.addOption(quietOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("info, export or import."),
                                 QStringLiteral("COMMAND"));
    parser.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("The command's files."),
                                 QStringLiteral("ARGUMENTS..."));

    if (!parser.parse(QCoreApplication::arguments()))
        return UsageError(parser.errorText().toStdString());
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        // Qt's usage line names the program as it was started (a build path,
        // say); ours names it as users type it.
        QString text = parser.helpText();
        const QString started = QStringLiteral("Usage: ") + QCoreApplication::arguments().constFirst();
        if (text.startsWith(started))
            text.replace(0, started.size(), QStringLiteral("Usage: quillfont"));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return ExitDone;
    }
    if (parser.isSet(versionOption)) {
        std::printf("quillfont %s\n", QUILLFONT_VERSION);
        return ExitDone;
    }

    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return UsageError("no command given (info, export or import)");
    const QString command = args.takeFirst();
    const int wanted = ArgumentsOf(command);
    if (wanted < 0)
        return UsageError("unknown command '" + command.toStdString() + "' (info, export or import)");
    if (args.size() != wanted)
        return UsageError(command.toStdString() + " takes " + (wanted == 1 ? "ROM" : "ROM PICTURE") + ", got "
                          + std::to_string(args.size()) + " argument" + (args.size() == 1 ? "" : "s"));

    const QStringList outputs = parser.values(outputOption);
    const QStringList patches = parser.values(patchOption);
    if (command != QLatin1String("import") && !outputs.isEmpty())
        return UsageError("-o is only for import");
    if (command != QLatin1String("import") && !patches.isEmpty())
        return UsageError("--patch is only for import");
    if (outputs.size() > 1)
        return UsageError("-o given more than once");
    if (patches.size() > 1)
        return UsageError("--patch given more than once");

    TCommandOutput io;
    io.Quiet = parser.isSet(quietOption);

    if (command == QLatin1String("info"))
        return RunInfo(args[0], io);
    if (command == QLatin1String("export")) {
        const auto kind = PictureKindOfName(args[1]);
        if (!kind)
            return UsageError("cannot tell the picture format of '" + args[1].toStdString()
                              + "': its name must end in .bmp or .png");
        return RunExport(args[0], args[1], *kind, io);
    }
    if (outputs.isEmpty() && patches.isEmpty())
        return UsageError("import needs -o OUT or --patch PATCH; it does not overwrite ROM unless told to (-o ROM)");
    TImportTargets targets;
    if (!outputs.isEmpty())
        targets.RomFile = outputs[0];
    if (!patches.isEmpty()) {
        const auto format = PatchFormatOfName(patches[0]);
        if (!format)
            return UsageError("cannot tell the patch format of '" + patches[0].toStdString()
                              + "': its name must end in .bps or .ips");
        targets.PatchFile = patches[0];
        targets.PatchFormat = *format;
    }
    return RunImport(args[0], args[1], targets, io);
}
