// ReadPicture with a general decoder of the test's own: which pictures our
// readers take themselves, which go to the decoder and under what format
// name, and that the decoder's answers and errors come through unchanged.
// The seam lets these tests stand in for Qt's readers and make them fail.
#include "LittleEndian.h"
#include "exchange/ExchangeCore.h"

#include "fontdata/Errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A decoder that reads the formats it is given, records every call as
// "reads:<format>" or "decode:<format>", and decodes anything into a 3 x 2
// picture of one colour, or throws `failure` when one is set.
struct TRecordingDecoder {
    std::set<std::string> Formats;
    std::string Failure;
    std::vector<std::string> Calls;
    Bytes Decoded;

    static TBitmap32 Picture()
    {
        TBitmap32 picture(3, 2);
        picture.Clear(Color32(1, 2, 3, 4));
        return picture;
    }

    TGeneralDecoder Decoder()
    {
        return {[this](const QByteArray& format) {
                    Calls.push_back("reads:" + format.toStdString());
                    return Formats.count(format.toStdString()) != 0;
                },
                [this](const Bytes& bytes, const QByteArray& format) {
                    Calls.push_back("decode:" + format.toStdString());
                    Decoded = bytes;
                    if (!Failure.empty())
                        throw EInputError(Failure);
                    return Picture();
                }};
    }
};

// An uncompressed 4 x 2 BMP of `bits` bits a pixel with `pixelBytes` bytes
// after the 54-byte headers (a 24-bit one needs 2 rows of 12 bytes).
Bytes Bmp(std::uint16_t bits, std::size_t pixelBytes)
{
    Bytes b(54 + pixelBytes, 0x77);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, std::uint32_t(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, 4);
    Put32(b, 22, 2);
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 30, 0);
    return b;
}

// A 1 x 1 GIF (one white pixel), padded past the 54 bytes every picture
// file needs.
Bytes TinyGif()
{
    Bytes b = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
               0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    b.resize(64, 0);
    return b;
}

const Bytes NotBm(100, 0x5A);

TEST(GeneralDecoder, OnlyWhatOurReadersDoNotTakeGoesToTheDecoder)
{
    const std::set<std::string> all = {"png", "tiff", "ico", "jpeg", "bmp"};
    const std::string unknown = "EInputError: Unknown picture file extension";
    const struct {
        const char* Name;
        Bytes File;
        const char* Extension;
        std::set<std::string> Formats;    // what the decoder reads
        std::vector<std::string> Calls;   // expected, in order
        std::string Error;                // expected start of the error, or empty
    } cases[] = {
        {"32-bit BMP named .png", Bmp(32, 32), "png", all, {}, ""},
        {"GIF", TinyGif(), "gif", all, {}, ""},
        {"PNG", NotBm, "png", all, {"reads:png", "decode:png"}, ""},
        {".tif is tiff", NotBm, "tif", all, {"reads:tiff", "decode:tiff"}, ""},
        {".JPG is jpeg", NotBm, "JPG", all, {"reads:jpeg", "decode:jpeg"}, ""},
        {".bmp without BM", NotBm, "bmp", all, {"reads:bmp", "decode:bmp"}, ""},
        {"24-bit BMP", Bmp(24, 24), "png", all, {"decode:bmp"}, ""},
        {"24-bit BMP one byte short", Bmp(24, 23), "bmp", all, {}, "EFileError: Stream read error"},
        {"PNG the decoder does not read", NotBm, "png", {"tiff"}, {"reads:png"}, unknown + " (.png)"},
        {"unknown extension", NotBm, "xyz", all, {}, unknown + " (.xyz)"},
        {"fewer than 54 bytes", Bytes(53, 0x5A), "png", all, {}, "EFileError: Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingDecoder recorder;
        recorder.Formats = c.Formats;
        std::string error;
        TBitmap32 picture;
        try {
            picture = ReadPicture(c.File, QString::fromLatin1(c.Extension), recorder.Decoder());
        } catch (const EFileError& e) {
            error = std::string("EFileError: ") + e.what();
        } catch (const EInputError& e) {
            error = std::string("EInputError: ") + e.what();
        }
        EXPECT_EQ(recorder.Calls, c.Calls);
        if (c.Error.empty()) {
            EXPECT_EQ(error, "");
            if (!c.Calls.empty()) {
                EXPECT_TRUE(picture == TRecordingDecoder::Picture());
                EXPECT_EQ(recorder.Decoded, c.File) << "the decoder gets the file's bytes";
            } else {
                EXPECT_FALSE(picture.Empty());
                EXPECT_FALSE(picture == TRecordingDecoder::Picture());
            }
        } else {
            EXPECT_EQ(error.rfind(c.Error, 0), 0u) << error;
        }
    }
}

TEST(GeneralDecoder, TheDecodersErrorComesThroughUnchanged)
{
    TRecordingDecoder recorder;
    recorder.Formats = {"png"};
    recorder.Failure = "PNG pictures need the readers, which are missing";
    try {
        ReadPicture(NotBm, QStringLiteral("png"), recorder.Decoder());
        ADD_FAILURE() << "no error";
    } catch (const EInputError& e) {
        EXPECT_EQ(std::string(e.what()), recorder.Failure);
    }
    EXPECT_EQ(recorder.Calls, (std::vector<std::string>{"reads:png", "decode:png"}));
}

} // namespace
