// The command table: each command's row (name, arguments, options, help)
// and its handler, which reads what the dispatcher left to it (the options
// that only this command's rules can check) and calls the command's work in
// Commands.cpp. The dispatcher (Cli.cpp) has already checked the number of
// arguments and which options were given.
#include "Cli.h"
#include "Commands.h"

#include "fontdata/FileIO.h"

#include <string>

namespace {

// The whole number a value option gives, from `least` to `most` (no upper
// bound when none); a usage error for anything else.
int NumberOf(const TInvocation& call, const QString& option, int least, std::optional<int> most = std::nullopt)
{
    // Dereferenced unchecked, so a caller must have seen IsSet(option) return true first, as the
    // handlers below do.
    const QString value = *call.Value(option);
    bool ok = false;
    // toInt clears ok for text that is not a number and for one that overflows int, so both reach
    // the errors below, as does a number out of range. With least 1 and no upper bound, --cell 0
    // gives "--cell takes a whole number, 1 or more, not '0'".
    const int n = value.toInt(&ok);
    if (ok && n >= least && (!most || n <= *most))
        return n;
    // One arg() call with four values fills the places in a single pass, so a %1 inside the user's
    // value is printed as typed.
    if (most)
        throw TUsageError{QStringLiteral("--%1 takes a whole number from %2 to %3, not '%4'")
                              .arg(option, QString::number(least), QString::number(*most), value)};
    throw TUsageError{
        QStringLiteral("--%1 takes a whole number, %2 or more, not '%3'").arg(option, QString::number(least), value)};
}

// Exactly one of --text and --text-file.
TTextSource TextSourceOf(const TInvocation& call, const QString& command)
{
    // Presence decides here, not content: an empty --text counts as given, and measures or renders
    // as an empty text instead of asking for the option.
    const std::optional<QString> text = call.Value(QStringLiteral("text"));
    const std::optional<QString> file = call.Value(QStringLiteral("text-file"));
    if (text && file)
        throw TUsageError{QStringLiteral("give --text or --text-file, not both")};
    // The command's name only fills in this message; the rule itself is the same for render and
    // measure.
    if (!text && !file)
        throw TUsageError{QStringLiteral("%1 needs --text TEXT or --text-file FILE").arg(command)};
    // Exactly one of the two is set by now. With a file, the text half is an empty string that
    // ReadText does not look at, because it tests File first.
    return TTextSource{text.value_or(QString()), file};
}

// The picture format of -o for render.
TPictureKind PictureKindOf(const QString& picture)
{
    // Export sends its PICTURE argument through here too, so the message speaks of a picture and
    // not of -o.
    const auto kind = PictureKindOfName(picture);
    if (!kind)
        throw TUsageError{QStringLiteral("cannot tell the picture format of '%1': its name must end in .bmp or .png")
                              .arg(picture)};
    return *kind;
}

int Info(const TInvocation& call)
{
    // Index 0 exists because info's row in the table asks for one argument. The -q switch is not
    // read here: it travels in Io(), and RunInfo stops after the ROM check when it is set.
    return RunInfo(call.Arguments()[0], call.Io());
}

int Export(const TInvocation& call)
{
    const QString& picture = call.Arguments()[1];
    // PictureKindOf is evaluated before RunExport is entered, so a name with another suffix ends
    // as a usage error (status 1) without the ROM being opened.
    return RunExport(call.Arguments()[0], picture, PictureKindOf(picture), call.Io());
}

// Turns three options into the TImportTargets that RunImport works from: the ROM file, the patch
// file or both, and a base that matters only beside a patch. The option rules are checked before
// RunImport is called, so a usage error leaves no file written.
int Import(const TInvocation& call)
{
    TImportTargets targets;
    targets.RomFile = call.Value(QStringLiteral("o"));
    const std::optional<QString> patch = call.Value(QStringLiteral("patch"));
    // One output is enough. When both are given, RunImport writes the patch first, and a patch
    // that fails keeps the ROM file from being written.
    if (!targets.RomFile && !patch)
        throw TUsageError{QStringLiteral("import needs -o OUT or --patch PATCH; it does not overwrite ROM unless told "
                                         "to (-o ROM)")};
    if (patch) {
        const auto format = PatchFormatOfName(*patch);
        if (!format)
            throw TUsageError{QStringLiteral("cannot tell the patch format of '%1': its name must end in .bps or .ips")
                                  .arg(*patch)};
        // PatchFile and PatchFormat are set together, since RunImport tests only PatchFile before
        // it uses the format.
        targets.PatchFile = patch;
        targets.PatchFormat = *format;
    }
    targets.PatchBase = call.Value(QStringLiteral("patch-base"));
    // RunImport looks at PatchBase only when there is a patch file, so without this test a lone
    // --patch-base would be dropped silently.
    if (targets.PatchBase && !patch)
        throw TUsageError{QStringLiteral("--patch-base is only for a patch (--patch PATCH)")};
    return RunImport(call.Arguments()[0], call.Arguments()[1], targets, call.Io());
}

// Missing options, the map's name, clashing options and bad numbers are thrown as usage errors
// (status 1); invalid UTF-8 in --chars is tested last and refused (status 2). A line with both
// kinds of problem therefore reports the usage error. Detection settings not given on the line
// stay as TGlyphsRequest initialises them.
int Glyphs(const TInvocation& call)
{
    TGlyphsRequest request;
    const std::optional<QString> set = call.Value(QStringLiteral("set"));
    if (!set)
        throw TUsageError{QStringLiteral("glyphs needs --set main or --set yellow")};
    // Case does not matter, so the "Main" that a map file carries is accepted as well as "main".
    // Another word is an error and does not fall back to a set.
    if (set->compare(QLatin1String("main"), Qt::CaseInsensitive) == 0)
        request.Set = FontSet::Main;
    else if (set->compare(QLatin1String("yellow"), Qt::CaseInsensitive) == 0)
        request.Set = FontSet::Yellow;
    else
        throw TUsageError{QStringLiteral("unknown set '%1' (main or yellow)").arg(*set)};
    // Only a missing --chars stops here; an empty one goes on to DetectGlyphMap with no
    // characters.
    const std::optional<QString> characters = call.Value(QStringLiteral("chars"));
    if (!characters)
        throw TUsageError{QStringLiteral("glyphs needs --chars TEXT, the characters of the glyphs in strip order")};
    const std::optional<QString> map = call.Value(QStringLiteral("o"));
    if (!map)
        throw TUsageError{QStringLiteral("glyphs needs -o MAP.fnt")};
    // The page picture goes to MAP.png: a map named .png would be overwritten by it.
    if (LowerSuffix(*map) != QLatin1String("fnt"))
        throw TUsageError{QStringLiteral("the map '%1' must be named .fnt (its page picture is written beside it as "
                                         ".png)").arg(*map)};
    // Tested before the numbers are read, so --cell 0 --gap 1 reports the clash and not the 0.
    if (call.IsSet(QStringLiteral("cell")) && call.IsSet(QStringLiteral("gap")))
        throw TUsageError{QStringLiteral("--cell and --gap do not go together: --gap is for detection by gaps, "
                                         "--cell detects by cells")};
    // One option does two things: its presence switches detection to cells, and its value is the
    // cell width, with no upper bound set here.
    if (call.IsSet(QStringLiteral("cell"))) {
        request.Detect.Mode = TDetectMode::Cells;
        request.Detect.CellWidth = NumberOf(call, QStringLiteral("cell"), 1);
    }
    // Advances are bounded as a map's are (GlyphMap.h).
    if (call.IsSet(QStringLiteral("gap")))
        request.Detect.Gap = NumberOf(call, QStringLiteral("gap"), 0, MaxXAdvance);
    // Tested on its own because an added space goes with either way of detection, while --gap
    // belongs to one of them.
    if (call.IsSet(QStringLiteral("space")))
        request.Detect.SpaceAdvance = NumberOf(call, QStringLiteral("space"), 0, MaxXAdvance);
    // Returned and not thrown: the options are used correctly but the input is bad, which is
    // status 2 and not 1.
    if (!call.IsValidText(QStringLiteral("chars")))
        return Refused(call.Io(), QStringLiteral("--chars is not valid UTF-8"));
    // toUcs4 joins surrogate pairs, so a character above U+FFFF, two units in the QString, becomes
    // one entry and stands for one glyph. The order is kept because characters are given to glyphs
    // by position, and a character given twice is passed on twice.
    for (const char32_t c : characters->toUcs4())
        request.Characters += c;
    request.MapFile = *map;
    return RunGlyphs(call.Arguments()[0], request, call.Io());
}

int Render(const TInvocation& call)
{
    const TTextSource text = TextSourceOf(call, QStringLiteral("render"));
    TRenderOptions options;
    options.Italic = call.IsSet(QStringLiteral("italic"));
    // Without --scale the default in TRenderOptions stands. Otherwise the value must lie from
    // MinScale to MaxScale, which the option table's help gives as 1 to 8, so the two have to
    // change together.
    if (call.IsSet(QStringLiteral("scale")))
        options.Scale = NumberOf(call, QStringLiteral("scale"), MinScale, MaxScale);
    const std::optional<QString> picture = call.Value(QStringLiteral("o"));
    if (!picture)
        throw TUsageError{QStringLiteral("render needs -o OUT.png or -o OUT.bmp")};
    // Settled from the name before anything is read, so a bad suffix fails ahead of errors in the
    // ROM, the map or the text. RunRender gets the kind and does not look at the suffix itself.
    const TPictureKind kind = PictureKindOf(*picture);
    // Concerns --text alone. The bytes of a --text-file are checked when RunRender splits the text
    // into lines.
    if (!call.IsValidText(QStringLiteral("text")))
        return Refused(call.Io(), QStringLiteral("--text is not valid UTF-8"));
    return RunRender(call.Arguments()[0], call.Arguments()[1], text, options, *picture, kind, call.Io());
}

int Measure(const TInvocation& call)
{
    const TTextSource text = TextSourceOf(call, QStringLiteral("measure"));
    // None means no limit, because 0 is a limit of its own. RunMeasure compares with >, so --max
    // 60 lets a line of 60 px pass and reports one of 61, and --max 0 reports lines wider than 0.
    std::optional<int> maxWidth;
    if (call.IsSet(QStringLiteral("max")))
        maxWidth = NumberOf(call, QStringLiteral("max"), 0);
    if (!call.IsValidText(QStringLiteral("text")))
        return Refused(call.Io(), QStringLiteral("--text is not valid UTF-8"));
    return RunMeasure(call.Arguments()[0], call.Arguments()[1], text, call.IsSet(QStringLiteral("italic")), maxWidth,
                      call.Io());
}

int Recover(const TInvocation& call)
{
    const std::optional<QString> out = call.Value(QStringLiteral("o"));
    if (!out)
        throw TUsageError{QStringLiteral("recover needs -o OUT, the ROM image to write")};
    // The --rom value goes on as an optional: when it is absent, RunRecover takes the path stored
    // in the copy. OUT gets no suffix check, since it is written as a plain image whatever its
    // name, and the names of the glyph maps are derived from it.
    return RunRecover(call.Arguments()[0], *out, call.Value(QStringLiteral("rom")), call.Io());
}

} // namespace

const TProgramText& ProgramText()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The values follow the field order of TProgramText: summary, description, sections, example.
    // In that example, Main's columns 7-388 are 382 columns, which --cell 6 divides into 63 whole
    // cells with 4 columns left over, more than enough for the 12 characters given.
    static const TProgramText text = {
        "the Quillmarch ROM fonts in and out of pictures, and text set in them, from the command line",
        "Reads and writes the two pixel fonts (Main and Yellow) of a Quillmarch cartridge ROM image, for scripts, "
        "and sets text in them with glyph maps. ROM may be a plain image or a copier's interleaved dump; an import "
        "writes it back in the layout it had.",
        {{"Glyph maps",
          {"A glyph map says which font columns of one set draw which character, in the BMFont text format: "
           "info face=\"Main\" (or \"Yellow\": the map's set, which render and measure use) size=7; common "
           "lineHeight=8 base=7 scaleW=W scaleH=7 pages=1 packed=0 (W the set's width); page id=0 file=\"MAP.png\"; "
           "chars count=N; one \"char id=CODE x=COLUMN y=0 width=WIDTH height=7 xoffset=0 yoffset=0 xadvance=ADVANCE "
           "page=0 chnl=15\" a character (CODE its Unicode code point, COLUMN its first font column); and, if any, "
           "kernings count=K and one \"kerning first=CODE second=CODE amount=PIXELS\" a pair. The pixels always come "
           "from the set in the ROM, never from the page picture, which glyphs writes for other tools.",
           "Detection: a column is empty when all 7 of its pixels have the set's background colour. By gaps each "
           "maximal run of non-empty columns among the set's editable columns (Main 7-388, Yellow 7-365) is a glyph; "
           "by cells (--cell N) each whole cell of N columns from the first editable column is one. A space of width "
           "0 and advance 3 (--space N) is added unless TEXT has one.",
           "Drawing: the pen starts at 0 on each line; a kerning is added before its second character; a glyph's "
           "pixels that are not the background colour are drawn at the pen + xoffset, then the pen moves by xadvance. "
           "A character the map lacks is a #FF00FF block 4 x 7 and moves the pen by 5. A line's width is the right "
           "edge of its ink: the largest pen + xoffset + width over the characters that draw a column (a "
           "placeholder draws 4), 0 for a line that draws nothing; the gap after the last glyph and trailing "
           "spaces add nothing. --italic shifts rows 0-1 right by 2 and rows 2-3 by 1 (2 columns wider, for a line "
           "that draws something). Lines are lineHeight rows apart. A picture over 65535 pixels wide or 64 "
           "megapixels is refused before it is made.",
           "A map's numbers are bounded: xadvance 0 to 1024, xoffset and a kerning's amount -1024 to 1024, "
           "lineHeight 7 to 1024. A map made for another page layout (y not 0, height not 7, page not 0, pages not "
           "1, packed=1, scaleW or scaleH not the set's page) and the XML, JSON and binary forms of BMFont are "
           "refused, naming what is wrong. Text is taken in Unicode normalisation form C before glyphs are looked "
           "up; columns in messages count the characters as given.",
           "TEXT is UTF-8; only real newlines split lines (\\n typed in an argument is two characters). A text file "
           "is UTF-8 too; CR LF ends a line as LF does, a final newline adds no line, and a byte order mark is "
           "dropped. Maps and text files are read to their end whatever kind of file they are (a pipe, <(...)), "
           "at most 16 MiB."}}},
        {"quillfont export game.rom fonts.png", "(edit fonts.png, keeping to the palette)",
         "quillfont import game.rom fonts.png --patch fonts.bps -o new.rom",
         "quillfont glyphs game.rom --set main --chars ABCEHINOPSTY --cell 6 -o main.fnt",
         "quillfont render game.rom main.fnt --text 'THIS IS IT' --scale 4 -o line.png",
         "quillfont measure game.rom main.fnt --text-file script.txt --max 60"},
    };
    return text;
}

// The rows bind the handlers above to what they may rely on. The words in a row's second field set
// how many arguments a handler gets, so "ROM PICTURE" is what makes Arguments()[1] valid in Export
// and Import; dropping a word would leave the handler indexing past the end. An option that a
// handler asks for must also be listed in its row, and described in OptionTable.
const std::vector<TCommand>& CommandTable()
{
    // Fields stand in the order of TCommand: name, arguments, options, help, handler. Options go
    // by their first name, hence "o" and not "output", and -q is left out because its own row
    // marks it for every command. The 392 x 14 in export's help is the two sets one above the
    // other, 7 rows each, with Yellow's row 0 at picture row 7.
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
        {"import", "ROM PICTURE", {"o", "patch", "patch-base"},
         {{"ROM PICTURE -o OUT", "Copies the picture into ROM's font sets, as the editor's Import BMP does, and "
                                 "writes the whole ROM to OUT (OUT may be ROM itself)."},
          {"ROM PICTURE --patch P", "Writes a patch from ROM to the imported ROM instead: P.bps or P.ips. With -o as "
                                    "well, writes both."},
          {"... --patch P --patch-base CLEAN", "The patch turns the ROM file CLEAN (the same release) into the "
                                               "imported ROM instead of ROM itself."},
          {nullptr, "A colour without a code stops an import before anything is written."}},
         Import},
        {"glyphs", "ROM", {"o", "set", "chars", "cell", "gap", "space"},
         {{"ROM --set main|yellow --chars TEXT [--cell N] [--gap G] [--space N] -o MAP.fnt",
           "Finds the glyphs of the set in ROM, gives them the characters of TEXT in strip order and writes the glyph "
           "map MAP.fnt and its page picture MAP.png beside it; prints a \"written:\" line a file and \"glyphs: N\", "
           "the characters the map holds (the space included). By gaps (the default) a glyph is a run of non-empty "
           "columns and its advance is its width + G (1); --cell N takes cells N columns wide instead. When the "
           "glyphs found and the characters given differ (or, by cells, there are more characters than cells), the "
           "map holds the first of both, stderr says \"glyphs: F found, C characters given\" and the status is 4."}},
         Glyphs},
        {"render", "ROM MAP", {"o", "text", "text-file", "italic", "scale"},
         {{"ROM MAP.fnt (--text TEXT | --text-file FILE) [--italic] [--scale N] -o OUT.png|.bmp",
           "Draws the text with the map's glyphs, from the map's set in ROM, and writes the picture: OUT.png, or "
           "OUT.bmp (32-bit BMP, as Export BMP). A character the map lacks is drawn as a magenta block and named on "
           "stderr as \"FILE:LINE:COLUMN: 'c' is not in the map\"; the status is then 4."}},
         Render},
        {"measure", "ROM MAP", {"text", "text-file", "italic", "max"},
         {{"ROM MAP.fnt (--text TEXT | --text-file FILE) [--italic] [--max PX]",
           "Prints \"LINE: WIDTH px\" for every line of the text (lines count from 1). A line wider than PX gives "
           "\"FILE:LINE: WIDTH px, over PX\" and a character the map lacks \"FILE:LINE:COLUMN: 'c' is not in the "
           "map\" on stderr (FILE is \"text\" for --text, COLUMN counts characters from 1); either makes the status "
           "4. With -q only those lines are printed."}},
         Measure},
        {"recover", "COPY", {"o", "rom"},
         {{"COPY -o OUT [--rom ROM]",
           "Brings back the unsaved work a recovery copy of the editor holds, for when the editor no longer starts: "
           "reads the ROM file the copy names (or ROM), refused unless its size and CRC-32 are those the copy was "
           "made from, and writes the recovered ROM to OUT as a plain image, then each glyph map the copy holds "
           "beside OUT (OUT's name without its suffix, then .main.fnt or .yellow.fnt, each with its page picture "
           ".png). Prints \"rom: ROM\", \"time: \" and the copy's time (UTC), and a \"written:\" line a file. "
           "Pixels of colours without a code, which no ROM holds, keep the ROM's codes in OUT; they are listed on "
           "stderr and the status is 3."}},
         Recover},
    };
    return table;
}

// Describes options but does not check their values: the ranges and defaults in the help are plain
// text, while the handlers enforce the limits through NumberOf. Changing a limit such as
// MaxXAdvance therefore means changing the words for --gap and --space here too.
const std::vector<TOption>& OptionTable()
{
    // A nullptr in the second field makes the option a switch, as for --italic and -q; the others
    // take a value. Only the last row sets EveryCommand, so an option added without that flag has
    // to be listed by at least one command to be accepted.
    static const std::vector<TOption> table = {
        {{"o", "output"}, "OUT",
         "import: the file to write the new ROM image to; glyphs: the map to write (.fnt); render: the picture to "
         "write (.png or .bmp); recover: the file to write the recovered ROM image to."},
        {{"patch"}, "PATCH", "import: the patch file to write (.bps or .ips)."},
        {{"patch-base"}, "CLEAN", "import: the clean ROM the patch starts from (default: ROM)."},
        {{"set"}, "SET", "glyphs: the font set to find the glyphs in, main or yellow."},
        {{"chars"}, "TEXT", "glyphs: the characters of the glyphs, in strip order."},
        {{"cell"}, "N", "glyphs: take cells N columns wide instead of the runs between empty columns."},
        {{"gap"}, "G", "glyphs: by gaps, a glyph's advance is its width + G (0 to 1024, default 1)."},
        {{"space"}, "N", "glyphs: the advance of the space added when TEXT has none (0 to 1024, default 3)."},
        {{"text"}, "TEXT", "render, measure: the text; only real newlines split it into lines."},
        {{"text-file"}, "FILE", "render, measure: the UTF-8 file that holds the text."},
        {{"italic"}, nullptr, "render, measure: the game's italic shear (2 columns wider)."},
        {{"scale"}, "N", "render: every pixel as N x N pixels (1 to 8)."},
        {{"max"}, "PX", "measure: the widest a line may be, in pixels."},
        {{"rom"}, "ROM", "recover: the ROM file the copy was made from (default: the path the copy names)."},
        {{"q", "quiet"}, nullptr, "Print nothing but errors and problems; info then only checks the ROM.", true},
    };
    return table;
}

// Has one row for each value of TExitStatus, and a new status needs its row added by hand. Status
// 3 covers two different outcomes: after import nothing was written, while after recover the files
// are all there and only some pixels differ, so a script cannot tell from the number alone whether
// output exists.
const std::vector<TExitStatusHelp>& ExitStatusTable()
{
    // The numbers come from the enum's names, so the help follows if a value changes there; the
    // wording does not and has to be kept in step with what the handlers return.
    static const std::vector<TExitStatusHelp> table = {
        {ExitDone, "done"},
        {ExitUsage, "usage error"},
        {ExitRefused, "input refused: a file that cannot be read, a wrong ROM, a bad picture, a glyph map refused "
                      "(its file and line named), text that is not valid UTF-8, a character given twice to glyphs, "
                      "a patch that cannot be written, a damaged recovery copy or a ROM it was not made from, or a "
                      "write that failed"},
        {ExitUncoded, "the picture has colours without a code (import; nothing written), or the recovery copy has "
                      "(recover; everything written, those pixels with the ROM's codes)"},
        {ExitTextProblem, "text does not fit (a line over --max) or uses characters the map lacks (render, "
                          "measure), or the glyphs found and the characters given differ (glyphs)"},
    };
    return table;
}
