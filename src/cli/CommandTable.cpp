// The command table: each command's row (name, arguments, options, help)
// and its handler, which reads what the dispatcher left to it (the options
// that only this command's rules can check) and calls the command's work in
// Commands.cpp. The dispatcher (Cli.cpp) has already checked the number of
// arguments and which options were given.
#include "Cli.h"
#include "Commands.h"

namespace {

int Info(const TInvocation& call)
{
    return RunInfo(call.Arguments()[0], call.Io());
}

int Export(const TInvocation& call)
{
    const QString& picture = call.Arguments()[1];
    const auto kind = PictureKindOfName(picture);
    if (!kind)
        return UsageError(call.Io(), QStringLiteral("cannot tell the picture format of '%1': its name must end in "
                                                    ".bmp or .png").arg(picture));
    return RunExport(call.Arguments()[0], picture, *kind, call.Io());
}

int Import(const TInvocation& call)
{
    TImportTargets targets;
    targets.RomFile = call.Value(QStringLiteral("o"));
    const std::optional<QString> patch = call.Value(QStringLiteral("patch"));
    if (!targets.RomFile && !patch)
        return UsageError(call.Io(), QStringLiteral("import needs -o OUT or --patch PATCH; it does not overwrite ROM "
                                                    "unless told to (-o ROM)"));
    if (patch) {
        const auto format = PatchFormatOfName(*patch);
        if (!format)
            return UsageError(call.Io(), QStringLiteral("cannot tell the patch format of '%1': its name must end in "
                                                        ".bps or .ips").arg(*patch));
        targets.PatchFile = patch;
        targets.PatchFormat = *format;
    }
    return RunImport(call.Arguments()[0], call.Arguments()[1], targets, call.Io());
}

} // namespace

const TProgramText& ProgramText()
{
    static const TProgramText text = {
        "the Quillmarch ROM fonts in and out of pictures from the command line",
        "Reads and writes the two pixel fonts (Main and Yellow) of a Quillmarch cartridge ROM image, for scripts. ROM "
        "may be a plain image or a copier's interleaved dump; an import writes it back in the layout it had.",
        {"quillfont export game.rom fonts.png", "(edit fonts.png, keeping to the palette)",
         "quillfont import game.rom fonts.png --patch fonts.bps -o new.rom"},
    };
    return text;
}

const std::vector<TCommand>& CommandTable()
{
    static const std::vector<TCommand> table = {
        {"info", "ROM", {},
         {{"ROM", "The file's layout, the release (serial and font offsets), the header checksum and the rule a save "
                  "applies to it, and, for each font set, how many pixels carry each code; one \"key: value\" a "
                  "line."}},
         Info},
        {"export", "ROM PICTURE", {},
         {{"ROM PICTURE", "Writes both sets as one 392 x 14 picture: PICTURE.bmp (32-bit BMP, as the editor's Export "
                          "BMP) or PICTURE.png."}},
         Export},
        {"import", "ROM PICTURE", {"o", "patch"},
         {{"ROM PICTURE -o OUT", "Copies the picture into ROM's font sets, as the editor's Import BMP does, and "
                                 "writes the whole ROM to OUT (OUT may be ROM itself)."},
          {"ROM PICTURE --patch P", "Writes a patch from ROM to the imported ROM instead: P.bps or P.ips. With -o as "
                                    "well, writes both."},
          {nullptr, "A colour without a code stops an import before anything is written."}},
         Import},
    };
    return table;
}

const std::vector<TOption>& OptionTable()
{
    static const std::vector<TOption> table = {
        {{"o", "output"}, "OUT", "import: the file to write the new ROM image to."},
        {{"patch"}, "PATCH", "import: the patch file to write (.bps or .ips)."},
        {{"q", "quiet"}, nullptr, "Print nothing but errors; info then only checks the ROM.", true},
    };
    return table;
}

const std::vector<TExitStatusHelp>& ExitStatusTable()
{
    static const std::vector<TExitStatusHelp> table = {
        {ExitDone, "done"},
        {ExitUsage, "usage error"},
        {ExitRefused, "input refused: a file that cannot be read, a wrong ROM, a bad picture, a patch that cannot be "
                      "written, or a write that failed"},
        {ExitUncoded, "the picture has colours without a code (import; nothing written)"},
    };
    return table;
}
