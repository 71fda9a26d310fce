#include "Commands.h"

#include "PixelCodes.h"

#include "exchange/Exchange.h"
#include "exchange/RecoveryCopy.h"
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "fontdata/FileIO.h"
#include "fontdata/FontSet.h"
#include "fontdata/Hex.h"
#include "fontdata/RomImage.h"
#include "text/GlyphMap.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

// At most this many offending pixels are listed one a line; the rest are
// counted.
constexpr std::size_t MaxListedPixels = 20;

// A text file for render and measure larger than this is refused unread.
constexpr std::int64_t MaxTextFileBytes = 16LL * 1024 * 1024;

// For messages only: converting to the locale's encoding can lose characters, so file access keeps
// using the QString.
std::string Local(const QString& s)
{
    return s.toLocal8Bit().toStdString();
}

void Print(std::ostream* stream, const std::string& line)
{
    *stream << line << '\n';
}

// Does not look at io.Quiet, so a caller whose message is optional has to test that itself, as the
// size note in RunImport does.
void Error(const TCommandOutput& io, const std::string& message)
{
    Print(io.Err, "quillfont: " + message);
}

// Gives the prefix of a set's keys in the info listing, so a changed layout name also changes the
// keys that scripts may read.
std::string SetKey(FontSet set)
{
    std::string name = FontSetLayout(set).Name;
    // The cast matters: tolower is undefined for negative values, which a plain char above 0x7F
    // can have.
    for (char& ch : name)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return name;
}

// Runs `body`; a refused input or a failed write becomes status 2 with the
// library's message.
int Guarded(const TCommandOutput& io, const std::function<int()>& body)
{
    try {
        // The body's own status passes through unchanged, so results such as ExitUncoded or
        // ExitTextProblem reach the caller without an exception.
        return body();
    } catch (const EEditorError& e) {
        Error(io, e.what());
    } catch (const std::bad_alloc&) {
        Error(io, "Out of memory");
    }
    // Reached only after one of the handlers above. An exception of another type is not caught
    // here and leaves the function.
    return ExitRefused;
}

// Runs one step that concerns `file`. An error whose text does not name the
// file already (the file errors name its full path) gets the file's name in
// front, as the user gave it, so every message says which file it is about.
template <class TStep>
auto OnFile(const QString& file, TStep&& step) -> decltype(step())
{
    try {
        return step();
    } catch (const EEditorError& e) {
        const std::string text = e.what();
        // The search is for the absolute path, while the prefix added below is the name as given.
        // A message holding only the relative name therefore still gets the prefix.
        if (text.find(QFileInfo(file).absoluteFilePath().toStdString()) != std::string::npos)
            throw;
        // The new exception is a plain EEditorError whatever was caught, so handlers further out
        // cannot tell the kinds apart; Guarded needs only the base type.
        throw EEditorError(Local(file) + ": " + text);
    }
}

// Loads ROM with `load` (LoadFont, the whole image; ReadFontSets, the sets
// only); false (after the message) when it is no known release.
bool LoadRom(TFontData& data, const QString& romFile, const TCommandOutput& io,
             TLoadResult (*load)(TFontData&, const QString&) = LoadFont)
{
    // An unknown release is an outcome of `load`, not an exception, so it needs its own message
    // here. A read error does throw, and gets the file's name from OnFile.
    if (OnFile(romFile, [&] { return load(data, romFile); }).Outcome == TLoadOutcome::Loaded)
        return true;
    Error(io, Local(romFile) + ": Wrong ROM!");
    return false;
}

// The serial's bytes as text in double quotes: printable ASCII as it is,
// any other byte as \xNN. Quoted, so a trailing blank shows.
std::string SerialAsText(std::span<const std::uint8_t> image)
{
    return '"' + SerialBytesText(image.subspan(std::size_t(SerialOffset), std::size_t(SerialLength))) + '"';
}

std::string Hex16(std::uint16_t value)
{
    char buf[8];
    // Zero-padded to four digits: 0x1F prints as 0x001F. That takes six characters and the
    // terminator, which fit in the eight bytes.
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(value));
    return buf;
}

// The text's UTF-8 bytes and the names its lines go by: Name as problem
// lines give it ("text" for --text, the file's name as given), Source as
// the library's messages do. Lines() and ForEach() split it; invalid UTF-8
// throws EInputError "NAME:LINE: invalid UTF-8".
struct TText {
    std::vector<std::uint8_t> Bytes;
    QString Source;
    std::string Name;

    std::string_view View() const { return {reinterpret_cast<const char*>(Bytes.data()), Bytes.size()}; }
    std::vector<std::u32string> Lines() const { return SplitLines(View(), Source); }
    void ForEach(const std::function<void(std::size_t, std::u32string_view)>& use) const
    {
        ForEachLine(View(), Source, use);
    }
};
TText ReadText(const TTextSource& source)
{
    if (!source.File) {
        const QByteArray bytes = source.Text.toUtf8();
        const QString name = QStringLiteral("text");
        return {std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name, Local(name)};
    }
    // To its end whatever kind of file it is: a pipe, "<(...)", a FIFO.
    return {ReadFileToEnd(*source.File, MaxTextFileBytes), *source.File, Local(*source.File)};
}

// "NAME:LINE:COLUMN: 'c' is not in the map" for each of the line's missing
// characters; LINE counts from 1.
void PrintMissing(const TCommandOutput& io, const std::string& name, std::size_t line,
                  const std::vector<TMissingChar>& missing)
{
    // Prints even when io.Quiet is set, since these lines explain the ExitTextProblem status.
    // Nothing is printed for an empty list.
    for (const TMissingChar& m : missing)
        Print(io.Err, name + ":" + std::to_string(line) + ":" + std::to_string(m.Column) + ": '" + EncodeUtf8(m.Code)
                          + "' is not in the map");
}

// The pixels, at most MaxListedPixels of them, one a line on the error
// stream, and a count of the rest: where each is (and, with `inPicture`,
// where in the exchange picture) and its colour.
void PrintUncoded(const TCommandOutput& io, const std::vector<TUncodedPixel>& uncoded, bool inPicture)
{
    for (std::size_t i = 0; i < uncoded.size() && i < MaxListedPixels; ++i) {
        const TUncodedPixel& p = uncoded[i];
        const int pictureRow = p.Set == FontSet::Main ? p.Row : p.Row + FontHeight;
        const std::string picture =
            inPicture ? " (picture " + std::to_string(p.Column) + "," + std::to_string(pictureRow) + ")" : "";
        Print(io.Err, "  " + PixelPlaceText(p) + picture + ": " + ColorHex(p.Color));
    }
    if (uncoded.size() > MaxListedPixels)
        Print(io.Err, "  ... and " + std::to_string(uncoded.size() - MaxListedPixels) + " more");
}

} // namespace

int Refused(const TCommandOutput& io, const QString& message)
{
    Error(io, Local(message));
    return ExitRefused;
}

std::optional<TPictureKind> PictureKindOfName(const QString& fileName)
{
    // The suffix arrives in lower case, so two exact comparisons cover any spelling: FONT.PNG
    // gives Png. A name without a suffix falls through to none.
    const QString suffix = LowerSuffix(fileName);
    if (suffix == QLatin1String("bmp"))
        return TPictureKind::Bmp;
    if (suffix == QLatin1String("png"))
        return TPictureKind::Png;
    return std::nullopt;
}

int RunInfo(const QString& romFile, const TCommandOutput& io)
{
    return Guarded(io, [&] {
        TFontData data;
        // Uses the default loader, because the serial, the checksum and the sizes below come from
        // the whole image and not just the font sets.
        if (!LoadRom(data, romFile, io))
            return int(ExitRefused);
        // A quiet run still tells through its status whether the ROM was accepted.
        if (io.Quiet)
            return int(ExitDone);

        const TRomBytes& image = data.OpenedImage();
        const bool interleaved = data.Layout() == TRomLayout::Interleaved;
        Print(io.Out, "file: " + Local(romFile));
        Print(io.Out, std::string("layout: ") + (interleaved ? "interleaved" : "plain"));
        // The image is held without the copier header, so its size is added back for the
        // interleaved layout to give the file's length; image-size stays the bare image.
        Print(io.Out, "size: " + std::to_string(image.size() + (interleaved ? CopierHeaderSize : 0)));
        Print(io.Out, "image-size: " + std::to_string(image.size()));
        Print(io.Out, "serial: " + data.RomSerial());
        Print(io.Out, "serial-text: " + SerialAsText(image));
        for (FontSet set : AllFontSets)
            Print(io.Out, SetKey(set) + "-offset: " + std::to_string(data.FontOffset(set)));
        Print(io.Out, "checksum-stored: " + Hex16(StoredHeaderChecksum(image)));
        // ComputeHeaderChecksum is called only when the image has a checksum to compute. The
        // stored value is printed in both cases.
        if (HasHeaderChecksum(image)) {
            Print(io.Out, "checksum-computed: " + Hex16(ComputeHeaderChecksum(image)));
            Print(io.Out, data.ChecksumValidAtOpen() ? "checksum-rule: valid, recomputed on every save"
                                                   : "checksum-rule: does not match, left as it is");
        } else {
            Print(io.Out, "checksum-computed: none");
            Print(io.Out, "checksum-rule: odd image length, left as it is");
        }
        for (FontSet set : AllFontSets) {
            // All sixteen codes get a line, zeros included, so the listing has the same keys for
            // every ROM. If the codes without a palette colour hold 3 and 2 pixels, the closing
            // total for the set is 5.
            const TCodeCounts counts = CountPixelCodes(data.FontBitmap(set));
            std::int64_t withoutPalette = 0;
            for (int code = 0; code < 16; ++code) {
                const std::int64_t n = counts.ByCode[std::size_t(code)];
                std::string line = SetKey(set) + "-code-" + HexDigit(unsigned(code)) + ": " + std::to_string(n);
                if (!HasPaletteColor(code)) {
                    line += " (no palette colour)";
                    withoutPalette += n;
                }
                Print(io.Out, line);
            }
            Print(io.Out, SetKey(set) + "-without-palette-colour: " + std::to_string(withoutPalette));
        }
        return int(ExitDone);
    });
}

int RunExport(const QString& romFile, const QString& pictureFile, TPictureKind kind, const TCommandOutput& io)
{
    return Guarded(io, [&] {
        TFontData data;
        // The sets are enough here, as no ROM is written back.
        if (!LoadRom(data, romFile, io, ReadFontSets))
            return int(ExitRefused);
        OnFile(pictureFile, [&] {
            if (kind == TPictureKind::Bmp)
                ExportBMP(data.FontBitmap(FontSet::Main), data.FontBitmap(FontSet::Yellow), pictureFile);
            else
                WritePngFile(pictureFile,
                             BuildExchangePicture(data.FontBitmap(FontSet::Main), data.FontBitmap(FontSet::Yellow)));
        });
        if (!io.Quiet)
            Print(io.Out, "written: " + Local(pictureFile));
        return int(ExitDone);
    });
}

int RunImport(const QString& romFile, const QString& pictureFile, const TImportTargets& targets,
              const TCommandOutput& io)
{
    return Guarded(io, [&] {
        // The whole image: it is written back with only the fonts (and a
        // valid header checksum) changed.
        TFontData data;
        if (!LoadRom(data, romFile, io))
            return int(ExitRefused);
        const TBitmap32 picture = OnFile(pictureFile, [&] { return LoadPictureFile(pictureFile); });
        if (!io.Quiet && (picture.Width() != ExchangeWidth || picture.Height() != ExchangeHeight))
            Error(io, "note: " + Local(pictureFile) + " is " + std::to_string(picture.Width()) + " x "
                          + std::to_string(picture.Height()) + " pixels, not " + std::to_string(ExchangeWidth) + " x "
                          + std::to_string(ExchangeHeight) + "; font pixels it does not reach keep their values");
        CopyPictureIntoFontSets(picture, data.FontBitmap(FontSet::Main), data.FontBitmap(FontSet::Yellow));

        const std::vector<TUncodedPixel> uncoded = FindUncodedPixels(data);
        if (!uncoded.empty()) {
            Error(io, Local(pictureFile) + ": " + std::to_string(uncoded.size())
                          + (uncoded.size() == 1 ? " pixel has" : " pixels have")
                          + " a colour without a code; nothing was written");
            PrintUncoded(io, uncoded, true);
            return int(ExitUncoded);
        }

        // The patch first: it is the output that can be refused (IPS past
        // 16 MiB), and then no ROM is written either.
        std::optional<std::vector<std::uint8_t>> base;
        if (targets.PatchFile) {
            if (targets.PatchBase) {
                base = OnFile(*targets.PatchBase, [&] { return ReadPatchBase(data, *targets.PatchBase); });
                OnFile(*targets.PatchFile,
                       [&] { WritePatchAgainst(data, *base, *targets.PatchFile, targets.PatchFormat); });
            } else {
                OnFile(*targets.PatchFile, [&] { WritePatch(data, *targets.PatchFile, targets.PatchFormat); });
            }
        }
        if (targets.RomFile)
            OnFile(*targets.RomFile, [&] { WriteFont(data, *targets.RomFile); });
        if (!io.Quiet) {
            // Against what the patch starts from: CLEAN when given, else ROM
            // as opened. Bytes past the shorter image count as changed.
            EncodeFontSets(data);
            const std::span<const std::uint8_t> from =
                base ? std::span<const std::uint8_t>(*base)
                     : std::span<const std::uint8_t>(data.OpenedImage().data(), data.OpenedImage().size());
            const TRomBytes& to = data.RomImage();
            const std::size_t common = std::min(from.size(), to.size());
            std::size_t changed = std::max(from.size(), to.size()) - common;
            for (std::size_t i = 0; i < common; ++i)
                changed += from[i] != to[i];
            if (targets.RomFile)
                Print(io.Out, "written: " + Local(*targets.RomFile));
            if (targets.PatchFile)
                Print(io.Out, "patch-written: " + Local(*targets.PatchFile));
            Print(io.Out, "changed-bytes: " + std::to_string(changed));
        }
        return int(ExitDone);
    });
}

int RunGlyphs(const QString& romFile, const TGlyphsRequest& request, const TCommandOutput& io)
{
    return Guarded(io, [&] {
        TFontData data;
        if (!LoadRom(data, romFile, io, ReadFontSets))
            return int(ExitRefused);
        const TBitmap32& font = data.FontBitmap(request.Set);
        const TDetectResult result = DetectGlyphMap(font, request.Set, request.Characters, request.Detect);
        // Comes before the mismatch test, so the user has a map to inspect and correct when the
        // detection disagrees with the characters given.
        OnFile(request.MapFile, [&] { WriteGlyphMap(result.Map, font, request.MapFile); });
        if (!io.Quiet) {
            // In the order written: the page picture first.
            Print(io.Out, "written: " + Local(PagePicturePath(request.MapFile)));
            Print(io.Out, "written: " + Local(request.MapFile));
            Print(io.Out, "glyphs: " + std::to_string(result.Map.GlyphCount()));
        }
        if (result.Mismatch) {
            // Printed even in quiet mode, as it is the reason for the status.
            Print(io.Err, MismatchText(result));
            return int(ExitTextProblem);
        }
        return int(ExitDone);
    });
}

namespace {

// What render and measure share: ROM's sets, the map and the text are read
// (a refused map names its file and line, a file error its path), then
// `use` runs on them; ExitRefused (after the message) when ROM is no known
// release.
template <class TUse>
int WithTextInFont(const TCommandOutput& io, const QString& romFile, const QString& mapFile,
                   const TTextSource& source, TUse&& use)
{
    return Guarded(io, [&] {
        TFontData data;
        if (!LoadRom(data, romFile, io, ReadFontSets))
            return int(ExitRefused);
        const TGlyphMap map = ReadGlyphMap(mapFile);
        const TText text = ReadText(source);
        return use(data.FontBitmap(map.Set()), map, text);
    });
}

} // namespace

int RunRender(const QString& romFile, const QString& mapFile, const TTextSource& source, const TRenderOptions& options,
              const QString& pictureFile, TPictureKind kind, const TCommandOutput& io)
{
    return WithTextInFont(io, romFile, mapFile, source, [&](const TBitmap32& font, const TGlyphMap& map,
                                                           const TText& text) {
        const std::vector<std::u32string> lines = text.Lines();
        // Refused before a pixel is allocated, nothing written.
        if (const std::optional<TPictureTooLarge> tooLarge = PictureTooLarge(map, lines, options)) {
            Error(io, text.Name + ":" + std::to_string(tooLarge->Line + 1) + ": " + tooLarge->Text());
            return int(ExitRefused);
        }
        const TBitmap32 picture = RenderLines(map, font, lines, options);
        OnFile(pictureFile, [&] {
            if (kind == TPictureKind::Bmp) {
                const std::vector<std::uint8_t> bmp = EncodeBmp32(picture);
                WriteWholeFile(pictureFile, bmp.data(), bmp.size());
            } else {
                WritePngFile(pictureFile, picture);
            }
        });
        if (!io.Quiet)
            Print(io.Out, "written: " + Local(pictureFile));
        bool missing = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TLineMeasure measure = MeasureLine(map, lines[i], options.Italic);
            PrintMissing(io, text.Name, i + 1, measure.Missing);
            missing = missing || !measure.Missing.empty();
        }
        return int(missing ? ExitTextProblem : ExitDone);
    });
}

int RunMeasure(const QString& romFile, const QString& mapFile, const TTextSource& source, bool italic,
               std::optional<int> maxWidth, const TCommandOutput& io)
{
    return WithTextInFont(io, romFile, mapFile, source, [&](const TBitmap32&, const TGlyphMap& map,
                                                           const TText& text) {
        // Line by line, as a script may have thousands: the text is checked
        // whole before the first line is printed. The width lines are
        // gathered and written in blocks, each block before any problem line
        // that follows it, so both streams keep the lines' order on one
        // terminal.
        bool problem = false;
        std::string widths;
        const auto flush = [&] {
            io.Out->write(widths.data(), std::streamsize(widths.size()));
            widths.clear();
        };
        text.ForEach([&](std::size_t i, std::u32string_view lineText) {
            const std::string line = std::to_string(i + 1);
            const TLineMeasure measure = MeasureLine(map, lineText, italic);
            if (!io.Quiet) {
                widths += line;
                widths += ": ";
                widths += std::to_string(measure.Width);
                widths += " px\n";
            }
            const bool over = maxWidth && measure.Width > *maxWidth;
            if (over || !measure.Missing.empty() || widths.size() > 64 * 1024)
                flush();
            if (over) {
                Print(io.Err, text.Name + ":" + line + ": " + std::to_string(measure.Width) + " px, over "
                                  + std::to_string(*maxWidth));
                problem = true;
            }
            PrintMissing(io, text.Name, i + 1, measure.Missing);
            problem = problem || !measure.Missing.empty();
        });
        flush();
        return int(problem ? ExitTextProblem : ExitDone);
    });
}

int RunRecover(const QString& copyFile, const QString& outFile, const std::optional<QString>& romFile,
               const TCommandOutput& io)
{
    return Guarded(io, [&] {
        const TRecoveryCopy copy = ReadRecoveryCopy(copyFile);
        const QString romPath = romFile.value_or(copy.RomPath);
        // Without --rom the ROM is where the copy says it was; when it is not
        // there, say how to name it.
        const std::string hint = " Give the ROM file the copy was made from with --rom ROM.";
        TRomBytes file;
        try {
            file = ReadWholeImageFile(romPath, MaxRomFileSize);
        } catch (const EFileError& e) {
            Error(io, e.what() + hint);
            return int(ExitRefused);
        }
        if (const auto mismatch = RomFileMismatch(copy, file)) {
            Error(io, Local(romPath) + " is not the ROM file the copy was made from: " + *mismatch + "." + hint);
            return int(ExitRefused);
        }
        TFontData data;
        if (OnFile(romPath, [&] { return LoadFontFromImage(data, std::move(file)); }).Outcome
            != TLoadOutcome::Loaded) {
            Error(io, Local(romPath) + ": Wrong ROM!");
            return int(ExitRefused);
        }

        // Everything that can be refused, before anything is written.
        std::array<std::optional<TGlyphMap>, 2> maps;
        for (FontSet set : AllFontSets) {
            const std::optional<std::string>& text = copy.Maps[std::size_t(set)];
            if (!text)
                continue;
            const QString name = copyFile + QStringLiteral(" (%1 map)").arg(QLatin1String(FontSetLayout(set).Name));
            TGlyphMap map = ParseGlyphMap(*text, name);
            if (map.Set() != set)
                throw EInputError(Local(name) + ": it names the " + FontSetLayout(map.Set()).Name + " set");
            maps[std::size_t(set)] = std::move(map);
        }
        const TRecoveredImage recovered = OnFile(copyFile, [&] { return RecoverImage(copy, data); });

        if (!io.Quiet) {
            Print(io.Out, "rom: " + Local(romPath));
            Print(io.Out, "time: "
                              + Local(QDateTime::fromSecsSinceEpoch(copy.TimeUtc, Qt::UTC).toString(Qt::ISODate)));
        }
        OnFile(outFile, [&] { WriteWholeFile(outFile, recovered.Image.data(), recovered.Image.size()); });
        if (!io.Quiet)
            Print(io.Out, "written: " + Local(outFile));
        for (FontSet set : AllFontSets) {
            if (!maps[std::size_t(set)])
                continue;
            const QString mapFile = DefaultGlyphMapPath(outFile, set);
            OnFile(mapFile, [&] { WriteGlyphMap(*maps[std::size_t(set)], recovered.Sets[std::size_t(set)], mapFile); });
            if (!io.Quiet) {
                Print(io.Out, "written: " + Local(PagePicturePath(mapFile)));
                Print(io.Out, "written: " + Local(mapFile));
            }
        }

        std::vector<TUncodedPixel> uncoded;
        for (const TKeptPixel& p : copy.KeptPixels)
            if (!GetColorHEX(p.Color))
                uncoded.push_back({p.Set, p.Column, p.Row, p.Color});
        if (uncoded.empty())
            return int(ExitDone);
        Error(io, Local(copyFile) + ": " + std::to_string(uncoded.size())
                      + (uncoded.size() == 1 ? " pixel has" : " pixels have")
                      + " a colour without a code, which no ROM image holds; " + Local(outFile)
                      + " has the codes the ROM had there (the maps' page pictures show the colours)");
        PrintUncoded(io, uncoded, false);
        return int(ExitUncoded);
    });
}
