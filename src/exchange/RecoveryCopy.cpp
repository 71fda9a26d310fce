/*
 * Packs unsaved font edits into one checksummed file and brings them back onto the ROM they were
 * made from. On the way out, StoreRecoveryImage turns the two edited bitmaps into a BPS patch
 * against the ROM as opened, plus a list of pixels the ROM's codes cannot express;
 * EncodeRecoveryCopy then lays all fields out as bytes, and WriteRecoveryCopy saves them. On the
 * way back, DecodeRecoveryCopy checks and splits the bytes, and RecoverImage applies the patch and
 * lays the listed pixels over the result. Encoder and decoder must agree on field order, widths
 * and limits, so a change to one needs the same change in the other. The rest derives file names
 * from the ROM's path, so that a copy can be found again from that path alone.
 */
#include "RecoveryCopy.h"

#include "Patch.h"

#include "fontdata/Hex.h"
#include "fontdata/Errors.h"
#include "fontdata/FileIO.h"
#include "fontdata/Palette.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace {

// StorageIndex relies on this total too: it shifts the second set's indexes by it, so it must not
// be smaller than the first set's pixel count.
static_assert(MaxRecoveryKeptPixels == std::size_t(392 + 368) * FontHeight, "every pixel of both sets");

// The fixed part: magic line, format, size, and the closing CRC.
constexpr std::size_t kHeaderSize = RecoverySizeOffset + 8;
// The CRC-32 is the last thing in a copy; the stored size counts it, but the checksum does not
// cover itself.
constexpr std::size_t kCrcSize = 4;
// Set 1 byte, column 2, row 1, colour 4: the widths EncodeRecoveryCopy writes for one kept pixel.
// DecodeRecoveryCopy uses the sum to check a pixel count before reading.
constexpr std::size_t kKeptPixelSize = 8;
// Limits only the readable part of a file name; the hash after it is what tells ROMs apart.
constexpr std::size_t kStemLength = 40;
// 16 hex digits are the first 64 bits of the SHA-256.
constexpr int kHashHexDigits = 16;



// "1 byte", "12 bytes".
std::string ByteCount(std::uint64_t n)
{
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

const char* SetName(FontSet set)
{
    return FontSetLayout(set).Name;
}

std::string Quoted(const QString& name)
{
    return "\"" + name.toStdString() + "\"";
}

// ---- writing --------------------------------------------------------------

struct TWriter {
    std::vector<std::uint8_t> Bytes;

    // Appends the low `size` bytes of `value`, lowest first: 0x1234 in 4 bytes becomes 34 12 00
    // 00. Higher bits are dropped silently, so values must be range-checked before they get here.
    void Unsigned(std::uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            Bytes.push_back(std::uint8_t(value >> (8 * i)));
    }
    // The length goes first as 4 bytes, which is what TReader::Data expects. An empty span still
    // writes its four zero bytes.
    void Data(std::span<const std::uint8_t> data)
    {
        Unsigned(data.size(), 4);
        Bytes.insert(Bytes.end(), data.begin(), data.end());
    }
};

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> BytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// EInternalError, not the EInputError of the reading side: a value refused here comes from the
// running program, not from a file.
[[noreturn]] void Unwritable(const std::string& why)
{
    throw EInternalError("A recovery copy cannot hold " + why + " (internal error).");
}

// ---- reading --------------------------------------------------------------

// Reads the fields of one copy in order; every refusal names the copy.
class TReader {
public:
    // `end` is where the fields stop, which may lie before the end of `bytes`. Reading starts
    // after the fixed header, so `end` must be at least kHeaderSize before a field is read.
    TReader(std::span<const std::uint8_t> bytes, std::size_t end, const QString& name)
        : bytes_(bytes), end_(end), name_(name)
    {
    }

    [[noreturn]] void Damaged(const std::string& why) const
    {
        throw EInputError("The recovery copy " + Quoted(name_) + " is damaged: " + why + ".");
    }

    // The inverse of TWriter::Unsigned. `what` names the field in the refusal and is used for
    // nothing else.
    std::uint64_t Unsigned(int size, const char* what)
    {
        Need(std::size_t(size), what);
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= std::uint64_t(bytes_[pos_ + std::size_t(i)]) << (8 * i);
        pos_ += std::size_t(size);
        return value;
    }
    // A byte that must be 0 or 1.
    bool Flag(const char* what)
    {
        const std::uint64_t value = Unsigned(1, what);
        if (value > 1)
            Damaged(std::string("its ") + what + " is " + std::to_string(value) + " (0 or 1)");
        return value == 1;
    }
    // A length (u32, at most `limit`) and that many bytes, checked against
    // what the copy holds before they are taken.
    std::span<const std::uint8_t> Data(const char* what, std::size_t limit)
    {
        // The limit is tested before the remaining length, so an absurd length is reported as such
        // and not as a copy that runs past its end. The span returned points into the copy's bytes
        // and lives no longer than they do.
        const std::uint64_t size = Unsigned(4, what);
        if (size > limit)
            Damaged(std::string("its ") + what + " is " + std::to_string(size) + " bytes long, more than "
                    + std::to_string(limit));
        Need(std::size_t(size), what);
        const std::span<const std::uint8_t> data = bytes_.subspan(pos_, std::size_t(size));
        pos_ += std::size_t(size);
        return data;
    }
    std::size_t Left() const { return end_ - pos_; }

private:
    void Need(std::size_t size, const char* what) const
    {
        // Compared by subtraction because pos_ + size could wrap around for a huge size. pos_
        // never passes end_ once reading has begun, as each advance follows this check.
        if (size > end_ - pos_)
            Damaged(std::string("its ") + what + " runs past its end");
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t end_;
    std::size_t pos_ = kHeaderSize;
    // A reference: the name passed to the constructor must outlive the reader.
    const QString& name_;
};

// Reads at a fixed place without a bounds check; callers first make sure that at + size lies
// inside `bytes`.
std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint64_t(bytes[at + std::size_t(i)]) << (8 * i);
    return value;
}

// Storage order: Main first, then rows top first, each left to right.
std::int64_t StorageIndex(const TKeptPixel& p)
{
    // In a set 392 pixels wide, row 2, column 5 gives 2 * 392 + 5 = 789. Distinct pixels get
    // distinct indexes only if they lie inside their set, so callers test InsideItsSet first.
    return std::int64_t(int(p.Set)) * std::int64_t(MaxRecoveryKeptPixels)
           + std::int64_t(p.Row) * FontSetLayout(p.Set).Width + p.Column;
}

// The set is tested first, so that FontSetLayout is not asked about a value that is no set.
bool InsideItsSet(const TKeptPixel& p)
{
    return (p.Set == FontSet::Main || p.Set == FontSet::Yellow) && p.Column >= 0
           && p.Column < FontSetLayout(p.Set).Width && p.Row >= 0 && p.Row < FontHeight;
}

// The code stored for pixel (column, row) of `set` in `image` at the set's
// `offset`: two pixels a byte, the left one in the high nibble.
int StoredCode(std::span<const std::uint8_t> image, std::size_t offset, FontSet set, int column, int row)
{
    // Rows follow each other without padding. With a width of 392, row 1, column 3 is pixel 395:
    // byte 197 after `offset`, and, being odd, its low nibble.
    const std::size_t p = std::size_t(row) * std::size_t(FontSetLayout(set).Width) + std::size_t(column);
    const std::uint8_t byte = image[offset + p / 2];
    return p % 2 == 0 ? byte >> 4 : byte & 15;
}

} // namespace

TRomFileIdentity IdentityOfRomFile(std::span<const std::uint8_t> file)
{
    return {file.size(), Crc32(file)};
}

TRomFileIdentity OpenedRomFileIdentity(const TFontData& data)
{
    // The identity is that of the file on disk, not of the plain image inside it. For an
    // interleaved dump the file's bytes are therefore rebuilt, copier header included, before they
    // are measured.
    if (data.Layout() == TRomLayout::Interleaved)
        return IdentityOfRomFile(Interleave(data.CopierHeader(), data.OpenedImage()));
    return IdentityOfRomFile(data.OpenedImage());
}

std::string DescribeRomFileIdentity(const TRomFileIdentity& identity)
{
    return std::to_string(identity.Size) + " bytes, CRC-32 " + Hex8(identity.Crc32);
}

// Every check stands before the first byte is written and uses the decoder's limits, so that a
// copy that gets through can also be read back.
std::vector<std::uint8_t> EncodeRecoveryCopy(const TRecoveryCopy& copy)
{
    const QByteArray path = copy.RomPath.toUtf8();
    // Measured in UTF-8 bytes, not characters, as that is what the file stores.
    if (path.isEmpty() || std::size_t(path.size()) > MaxRecoveryPathBytes || path.contains('\0'))
        Unwritable("a ROM path of " + std::to_string(path.size()) + " bytes, or one with a zero byte");
    if (copy.Rom.Size > std::uint64_t(MaxRomFileSize))
        Unwritable("a ROM of " + std::to_string(copy.Rom.Size) + " bytes");
    if (copy.Set != FontSet::Main && copy.Set != FontSet::Yellow)
        Unwritable("set " + std::to_string(int(copy.Set)));
    // Needs the set check above: the width is looked up by the set.
    if (copy.EditPosition < 0 || copy.EditPosition >= FontSetLayout(copy.Set).Width)
        Unwritable("the edit window position " + std::to_string(copy.EditPosition));
    if (copy.TimeUtc < 0 || copy.TimeUtc > MaxRecoveryTime)
        Unwritable("the time " + std::to_string(copy.TimeUtc));
    for (FontSet set : AllFontSets) {
        const auto& map = copy.Maps[std::size_t(set)];
        if (map && map->size() > MaxRecoveryMapBytes)
            Unwritable(std::string("a ") + SetName(set) + " map of " + std::to_string(map->size()) + " bytes");
    }
    if (copy.KeptPixels.size() > MaxRecoveryKeptPixels)
        Unwritable(std::to_string(copy.KeptPixels.size()) + " kept pixels");
    for (std::size_t i = 0; i < copy.KeptPixels.size(); ++i) {
        if (!InsideItsSet(copy.KeptPixels[i]))
            Unwritable("kept pixel " + std::to_string(i) + ", outside its set");
        // Equal indexes are refused as well, so no pixel can be listed twice.
        if (i > 0 && StorageIndex(copy.KeptPixels[i - 1]) >= StorageIndex(copy.KeptPixels[i]))
            Unwritable("kept pixel " + std::to_string(i) + ", out of storage order");
    }
    if (copy.Patch.size() > MaxRecoveryPatchBytes)
        Unwritable("a patch of " + std::to_string(copy.Patch.size()) + " bytes");

    TWriter out;
    const auto magic = BytesOf(RecoveryMagicLine);
    out.Bytes.assign(magic.begin(), magic.end());
    out.Unsigned(RecoveryFormat, 4);
    // Reserves the place; the size is known only once all fields are written.
    out.Unsigned(0, 8);  // the size, stored below
    out.Data(BytesOf(std::string_view(path.constData(), std::size_t(path.size()))));
    out.Unsigned(copy.Rom.Size, 8);
    out.Unsigned(copy.Rom.Crc32, 4);
    out.Unsigned(std::uint8_t(copy.Set), 1);
    out.Unsigned(copy.Italic ? 1 : 0, 1);
    out.Unsigned(std::uint32_t(copy.EditPosition), 4);
    out.Unsigned(std::uint64_t(copy.TimeUtc), 8);
    for (FontSet set : AllFontSets) {
        const auto& map = copy.Maps[std::size_t(set)];
        // The flag keeps a set without a map apart from a set whose map is empty.
        out.Unsigned(map ? 1 : 0, 1);
        if (map)
            out.Data(BytesOf(*map));
    }
    out.Unsigned(copy.KeptPixels.size(), 4);
    for (const TKeptPixel& p : copy.KeptPixels) {
        out.Unsigned(std::uint8_t(p.Set), 1);
        out.Unsigned(std::uint16_t(p.Column), 2);
        out.Unsigned(std::uint8_t(p.Row), 1);
        out.Unsigned(p.Color, 4);
    }
    out.Data(copy.Patch);

    // Counts the CRC that is still to be appended: 1000 bytes so far give a stored size of 1004.
    // It must be filled in before the checksum is taken, because the checksum covers it.
    const std::uint64_t size = out.Bytes.size() + kCrcSize;
    for (int i = 0; i < 8; ++i)
        out.Bytes[RecoverySizeOffset + std::size_t(i)] = std::uint8_t(size >> (8 * i));
    out.Unsigned(Crc32(out.Bytes), 4);
    return out.Bytes;
}

// Checks run from the outside in: magic line, format, size, checksum, then each field. Each step
// may rely on the ones before it, and the order decides which message a damaged file gets.
TRecoveryCopy DecodeRecoveryCopy(std::span<const std::uint8_t> bytes, const QString& name)
{
    const auto magic = BytesOf(RecoveryMagicLine);
    // Only as much of the magic line as the file has is compared. A file cut off within that line
    // thus goes on to be reported as cut short, while an empty one is refused here as no recovery
    // copy.
    const std::size_t compared = std::min(bytes.size(), magic.size());
    if (!std::equal(magic.begin(), magic.begin() + std::ptrdiff_t(compared), bytes.begin()) || bytes.empty())
        throw EInputError(Quoted(name) + " is no recovery copy: it does not begin with the line \""
                          + std::string(RecoveryMagicLine.substr(0, RecoveryMagicLine.size() - 1)) + "\".");

    // The format before anything else: a later format may differ in all the rest.
    if (bytes.size() >= RecoveryFormatOffset + 4) {
        const std::uint64_t format = LittleEndian(bytes, RecoveryFormatOffset, 4);
        if (format != RecoveryFormat)
            throw EInputError("The recovery copy " + Quoted(name) + " is in format " + std::to_string(format)
                              + "; this editor reads format " + std::to_string(RecoveryFormat) + ".");
    }
    // Used only for its Damaged message. The length has not been checked yet, so no field may be
    // read through it.
    TReader in(bytes, bytes.size(), name);
    if (bytes.size() < kHeaderSize + kCrcSize)
        in.Damaged("it is cut short: it has only " + std::to_string(bytes.size()) + " bytes");
    // The size is compared before the checksum, so that a file that lost its tail is called cut
    // short, not merely mismatched.
    const std::uint64_t size = LittleEndian(bytes, RecoverySizeOffset, 8);
    if (size > bytes.size())
        in.Damaged("it is cut short: it has " + std::to_string(bytes.size()) + " of its " + std::to_string(size)
                   + " bytes");
    if (size < bytes.size())
        in.Damaged("it has " + ByteCount(bytes.size() - size) + " after its end (it says it has "
                   + std::to_string(size) + ")");
    // Everything before the last four bytes is covered, including the magic line and the size.
    const std::size_t end = bytes.size() - kCrcSize;
    if (Crc32(bytes.first(end)) != LittleEndian(bytes, end, 4))
        in.Damaged("its checksum does not match its content");

    // This reader stops before the checksum, so no field can take its bytes. The ranges are still
    // checked one by one: a matching CRC shows only that the bytes are those it was computed over,
    // not that the values make sense.
    TReader field(bytes, end, name);
    TRecoveryCopy copy;
    const auto path = field.Data("ROM path", MaxRecoveryPathBytes);
    if (path.empty())
        field.Damaged("its ROM path is empty");
    if (std::find(path.begin(), path.end(), 0) != path.end())
        field.Damaged("its ROM path holds a zero byte");
    const QByteArray pathBytes(reinterpret_cast<const char*>(path.data()), qsizetype(path.size()));
    copy.RomPath = QString::fromUtf8(pathBytes);
    // fromUtf8 puts a replacement character where bytes are malformed, so such a path does not
    // encode back to the same bytes. A lone FF byte, for example, comes back as three bytes.
    if (copy.RomPath.toUtf8() != pathBytes)
        field.Damaged("its ROM path is not valid UTF-8");

    copy.Rom.Size = field.Unsigned(8, "ROM size");
    if (copy.Rom.Size > std::uint64_t(MaxRomFileSize))
        field.Damaged("its ROM size is " + std::to_string(copy.Rom.Size) + " bytes, more than the "
                      + std::to_string(MaxRomFileSize) + " this editor reads");
    copy.Rom.Crc32 = std::uint32_t(field.Unsigned(4, "ROM CRC-32"));

    const std::uint64_t set = field.Unsigned(1, "set");
    if (set > 1)
        field.Damaged("its set is " + std::to_string(set) + " (0 is Main, 1 Yellow)");
    // Set before the edit position is read, because the set's width bounds that position.
    copy.Set = FontSetOfByte(std::uint8_t(set));
    copy.Italic = field.Flag("italic view");
    const std::uint64_t position = field.Unsigned(4, "edit window position");
    if (position >= std::uint64_t(FontSetLayout(copy.Set).Width))
        field.Damaged("its edit window position is " + std::to_string(position) + ", past the "
                      + std::to_string(FontSetLayout(copy.Set).Width) + " columns of the " + SetName(copy.Set)
                      + " set");
    copy.EditPosition = int(position);
    const std::uint64_t time = field.Unsigned(8, "time");
    // Compared unsigned, so a stored negative time is a huge number and fails too; the message
    // casts it back, and eight FF bytes show as -1.
    if (time > std::uint64_t(MaxRecoveryTime))
        field.Damaged("its time is " + std::to_string(std::int64_t(time)) + ", outside 0 .. "
                      + std::to_string(MaxRecoveryTime) + " seconds from 1970");
    copy.TimeUtc = std::int64_t(time);

    for (FontSet s : AllFontSets) {
        const std::string what = std::string(SetName(s)) + " map";
        // A zero flag has neither length nor data after it, and leaves the optional empty.
        if (!field.Flag((what + " flag").c_str()))
            continue;
        const auto map = field.Data(what.c_str(), MaxRecoveryMapBytes);
        copy.Maps[std::size_t(s)].emplace(reinterpret_cast<const char*>(map.data()), map.size());
    }

    const std::uint64_t count = field.Unsigned(4, "number of kept pixels");
    if (count > MaxRecoveryKeptPixels)
        field.Damaged("it has " + std::to_string(count) + " kept pixels, more than the "
                      + std::to_string(MaxRecoveryKeptPixels) + " of both sets");
    // Tested before the reserve below, so memory is set aside only for pixels the copy has bytes
    // for: 100 pixels need 800 bytes left. The limit on count above keeps the product from
    // overflowing.
    if (count * kKeptPixelSize > field.Left())
        field.Damaged("its kept pixels run past its end");
    copy.KeptPixels.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        TKeptPixel p;
        const std::uint64_t pixelSet = field.Unsigned(1, "kept pixels");
        p.Column = int(field.Unsigned(2, "kept pixels"));
        p.Row = int(field.Unsigned(1, "kept pixels"));
        p.Color = TColor32(field.Unsigned(4, "kept pixels"));
        // Tested only after all four fields are read, but before the set is used to look up a
        // width.
        if (pixelSet > 1)
            field.Damaged("its kept pixel " + std::to_string(i) + " is in set " + std::to_string(pixelSet)
                          + " (0 is Main, 1 Yellow)");
        p.Set = FontSetOfByte(std::uint8_t(pixelSet));
        if (!InsideItsSet(p))
            field.Damaged("its kept pixel " + std::to_string(i) + " (column " + std::to_string(p.Column) + ", row "
                          + std::to_string(p.Row) + ") lies outside the " + SetName(p.Set) + " set");
        // The last accepted pixel is the predecessor; one comparison per pixel is enough to prove
        // the whole list sorted and free of duplicates.
        if (i > 0 && StorageIndex(copy.KeptPixels.back()) >= StorageIndex(p))
            field.Damaged("its kept pixel " + std::to_string(i) + " is out of order or given twice");
        copy.KeptPixels.push_back(p);
    }

    const auto patch = field.Data("patch", MaxRecoveryPatchBytes);
    copy.Patch.assign(patch.begin(), patch.end());
    // The patch is the last field, so leftover bytes mean that the lengths do not add up to the
    // stored size.
    if (field.Left() != 0)
        field.Damaged("it has " + ByteCount(field.Left()) + " after its patch");
    return copy;
}

void WriteRecoveryCopy(const QString& path, const TRecoveryCopy& copy)
{
    // Encoded before the folder is touched, so a refused copy creates neither folder nor file.
    const std::vector<std::uint8_t> bytes = EncodeRecoveryCopy(copy);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw EFileError("Cannot create folder \"" + folder.toStdString() + "\".");
    WriteWholeFile(path, bytes.data(), bytes.size());
}

TRecoveryCopy ReadRecoveryCopy(const QString& path)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path, MaxRecoveryCopyBytes);
    // The path also serves as the copy's name in refusals.
    return DecodeRecoveryCopy(bytes, path);
}

// Fills in Rom, Patch and KeptPixels; the path, set, position, time and maps stay as the caller
// left them. The size checks and the encoding come first, so a failure there leaves `copy`
// unchanged.
void StoreRecoveryImage(TRecoveryCopy& copy, const TFontData& data, const TBitmap32& main, const TBitmap32& yellow)
{
    // Indexed by the FontSet value, so Main must stay first.
    const TBitmap32* current[2] = {&main, &yellow};
    for (FontSet set : AllFontSets) {
        const TBitmap32& bmp = *current[int(set)];
        if (bmp.Width() != FontSetLayout(set).Width || bmp.Height() != FontHeight)
            throw EInternalError(std::string("A recovery copy needs the whole ") + SetName(set) + " set, not "
                                 + std::to_string(bmp.Width()) + " x " + std::to_string(bmp.Height())
                                 + " pixels (internal error).");
    }
    if (!data.Loaded() || data.OpenedImage().empty())
        throw EInternalError("A recovery copy needs the ROM image as opened (internal error).");

    // Encoded as a save encodes, except that a pixel without a code keeps
    // the code the image as opened has there; such pixels, and those whose
    // alpha their code's colour lacks, are kept apart.
    TFontData encoded = data;
    std::vector<TKeptPixel> kept;
    for (FontSet set : AllFontSets) {
        const TBitmap32& bmp = *current[int(set)];
        TBitmap32& target = encoded.FontBitmap(set);
        target = bmp;
        // Walking rows from the top and columns from the left gives the order within a set that
        // EncodeRecoveryCopy insists on, so the list needs no sorting.
        for (int row = 0; row < FontHeight; ++row) {
            for (int column = 0; column < bmp.Width(); ++column) {
                const TColor32 color = bmp.Pixel(column, row);
                const std::optional<int> code = GetColorHEX(color);
                // A pixel is left to the patch alone only if its code gives back exactly its
                // colour, alpha included. One that has a code but differs from that colour is kept
                // as well, yet still encoded by its code; one without a code is kept and also
                // replaced in `target`.
                if (code && GetColor(*code) == color)
                    continue;
                kept.push_back({set, column, row, color});
                if (!code)
                    target.SetPixel(column, row,
                                    GetColor(StoredCode(data.OpenedImage(), std::size_t(data.FontOffset(set)), set,
                                                        column, row)));
            }
        }
    }
    EncodeFontSets(encoded);

    copy.Rom = OpenedRomFileIdentity(data);
    // Made against the plain image, although Rom describes the file; RecoverImage applies it to
    // the plain image too.
    copy.Patch = MakeBps(data.OpenedImage(), encoded.RomImage());
    copy.KeptPixels = std::move(kept);
}

// Expects `data` to hold the same ROM as opened; ApplyBps refuses any other by its size and CRC32.
// `data` itself is not changed: the caller gets the patched image and both sets.
TRecoveredImage RecoverImage(const TRecoveryCopy& copy, const TFontData& data)
{
    if (!data.Loaded() || data.OpenedImage().empty())
        throw EInternalError("A recovery copy is applied to a ROM image as opened (internal error).");
    TRecoveredImage recovered;
    recovered.Image = ApplyBps(data.OpenedImage(), copy.Patch);

    // The image is the ROM's own, changed: the same release, its sets where
    // the release puts them.
    TFontData image;
    bool recognised = false;
    try {
        // The load comes first in the chain because it fills in the release and layout that the
        // other two tests read.
        recognised = LoadFontFromImage(image, recovered.Image).Outcome == TLoadOutcome::Loaded
                     && image.Release() == data.Release() && image.Layout() == TRomLayout::Plain;
    } catch (const EInputError&) {
        // Recognised, but too short for its sets.
    }
    if (!recognised)
        throw EInputError("The recovery copy's patch does not make a ROM image of "
                          + (data.Release() ? ReleaseText(*data.Release()) : std::string("the ROM's release")) + ".");
    for (FontSet set : AllFontSets)
        recovered.Sets[std::size_t(set)] = image.FontBitmap(set);
    // Must follow the copying of the sets: where a pixel had no code, the loaded set shows the
    // ROM's earlier colour, and copying later would wipe out the kept one. The bounds are tested
    // again because a TRecoveryCopy need not have come through the decoder.
    for (const TKeptPixel& p : copy.KeptPixels) {
        if (!InsideItsSet(p))
            throw EInputError("A kept pixel of the recovery copy lies outside its set.");
        recovered.Sets[std::size_t(p.Set)].SetPixel(p.Column, p.Row, p.Color);
    }
    return recovered;
}

std::optional<std::string> RomFileMismatch(const TRecoveryCopy& copy, std::span<const std::uint8_t> file)
{
    return RomFileMismatch(copy, IdentityOfRomFile(file));
}

// No value means that the file is the one the copy was made from. Otherwise the text is a clause
// giving both identities, for use inside a longer message.
std::optional<std::string> RomFileMismatch(const TRecoveryCopy& copy, const TRomFileIdentity& found)
{
    if (found == copy.Rom)
        return std::nullopt;
    return "it has " + DescribeRomFileIdentity(found) + "; the copy was made from " + DescribeRomFileIdentity(copy.Rom);
}

namespace {

// Derived from RecoveryFileName, so a copy put aside shares readable name and hash with the ROM's
// own copy.
QString CopyStem(const QString& romPath)
{
    QString name = RecoveryFileName(romPath);
    name.chop(qsizetype(RecoverySuffix.size()));
    return name;
}

QString Suffix()
{
    return QString::fromLatin1(RecoverySuffix.data(), qsizetype(RecoverySuffix.size()));
}

// The numbers of the copies put aside for `romPath` in `folder`, ascending.
std::vector<int> ParkedNumbers(const QString& romPath, const QString& folder)
{
    // The stem and suffix are escaped because they may hold dots, which would otherwise match any
    // character. The anchors keep out names that merely contain the pattern, and six digits at
    // most always fit an int.
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(CopyStem(romPath))
                                     + QStringLiteral("-later-([0-9]{1,6})") + QRegularExpression::escape(Suffix())
                                     + QStringLiteral("$"));
    std::vector<int> numbers;
    for (const QString& path : ListRecoveryCopies(folder)) {
        const QRegularExpressionMatch match = pattern.match(QFileInfo(path).fileName());
        if (match.hasMatch())
            numbers.push_back(match.captured(1).toInt());
    }
    // The folder is listed by name, which puts 10 before 2; callers need numeric order, with the
    // highest number last.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Must build names that the pattern in ParkedNumbers matches, or copies put aside would not be
// found again.
QString ParkedPath(const QString& romPath, const QString& folder, int number)
{
    return folder + QLatin1Char('/') + CopyStem(romPath) + QStringLiteral("-later-%1").arg(number) + Suffix();
}

} // namespace

QString RecoveryFolder()
{
    // Only names the folder; WriteRecoveryCopy creates it when needed.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
}

// The canonical path has symbolic links resolved, so a ROM reached by two routes gets one name.
QString RecoveryFileName(const QString& romPath)
{
    const QFileInfo info(romPath);
    // A file that is gone is named by its folder's canonical path, so that
    // it keeps the name it had while it was there.
    QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist. If the folder is gone too, the
    // cleaned absolute path is the best name left.
    if (canonical.isEmpty()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        canonical = folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                     : folder + QLatin1Char('/') + info.fileName();
    }
    // Taken over the whole path, so ROMs of the same name in different folders do not share a
    // copy, nor do names that become equal once characters are replaced or cut below.
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();

    QString stem;
    // Only the last extension is dropped, and each character outside the plain set becomes an
    // underscore: "My Font (1).sfc" gives "My_Font__1_".
    for (const QChar c : QFileInfo(canonical).completeBaseName()) {
        if (stem.size() == qsizetype(kStemLength))
            break;
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
                           || c == QLatin1Char('_') || c == QLatin1Char('.');
        stem += plain ? c : QLatin1Char('_');
    }
    // Happens for a name such as ".sfc", which has nothing before its last dot.
    if (stem.isEmpty())
        stem = QStringLiteral("rom");
    return stem + QLatin1Char('-') + QString::fromLatin1(hash.left(kHashHexDigits))
           + Suffix();
}

QString RecoveryCopyPath(const QString& romPath, const QString& folder)
{
    return folder + QLatin1Char('/') + RecoveryFileName(romPath);
}

QStringList ListRecoveryCopies(const QString& folder)
{
    const QDir dir(folder);
    const QString pattern = QLatin1Char('*') + Suffix();
    QStringList paths;
    // Hidden files are included because a ROM name may begin with a dot, and then so does its
    // copy's. A folder that does not exist gives an empty list.
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name))
        paths += dir.filePath(name);
    return paths;
}


// The ROM's own copy comes first if there is one, then those put aside, by ascending number.
QStringList RecoveryCopiesOf(const QString& romPath, const QString& folder)
{
    QStringList paths;
    const QString own = RecoveryCopyPath(romPath, folder);
    if (QFileInfo::exists(own))
        paths += own;
    for (int number : ParkedNumbers(romPath, folder))
        paths += ParkedPath(romPath, folder, number);
    return paths;
}

QString ParkedRecoveryCopyPath(const QString& romPath, const QString& folder)
{
    const std::vector<int> numbers = ParkedNumbers(romPath, folder);
    // One past the highest number, not the first gap: with 1 and 3 present the answer is 4, so a
    // new copy sorts after those still there. Nothing is created here, so a second call before the
    // file exists gives the same path.
    return ParkedPath(romPath, folder, numbers.empty() ? 1 : numbers.back() + 1);
}
