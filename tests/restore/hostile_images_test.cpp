// Images made to hurt the restore: declared sizes far beyond what is decoded,
// SVGs drawing other images, headers with almost no data, files cut short,
// and a picture of finder-like squares that keeps a symbol search busy. Each
// is refused with its own message and status, inside an address-space limit
// far below what decoding it would take.
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archiver_test_support.h"
#include "cli_runner.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using archiver_test::ShellQuote;

// The restore of any refused image stays far below this.
#if defined(__SANITIZE_ADDRESS__)
constexpr rlim_t refusedImageSpace = RLIM_INFINITY;  // the sanitizer reserves its own
#else
// 300 MiB, or 314,572,800 bytes. One byte for each pixel of the 30000 x 30000 case would already
// take 900,000,000, so a restore that tried to decode it could not stay inside the limit.
constexpr rlim_t refusedImageSpace = 300u << 20;
#endif

// PNG stores its lengths, dimensions and CRCs with the most significant byte first: 20000, which
// is 0x4E20, is appended as 00 00 4E 20.
void Put32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The length field counts the data alone while the CRC covers type and data together, which is why
// the two are joined in `typed` first. `type` must have at least four characters. Empty data, as
// for IEND, still gives a full chunk: length 0, the type, and the CRC of those four letters.
void PutChunk(Bytes& png, const char* type, const Bytes& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    Put32(png, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A white greyscale PNG of `depth` bits; `idat` replaces its compressed rows when given.
Bytes WhitePng(std::uint32_t width, std::uint32_t height, int depth, const Bytes* idat = nullptr) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Put32(header, width);
    Put32(header, height);
    // After the dimensions come bit depth, colour type 0 (grey), and zeros for compression, filter
    // method and no interlacing: 13 bytes in all, the fixed size of an IHDR.
    header.insert(header.end(), {static_cast<std::uint8_t>(depth), 0, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    Bytes rows;
    // Given bytes go in unchanged, so the chunk has a right length and CRC even when its content
    // has nothing to do with the declared dimensions.
    if (idat != nullptr) {
        rows = *idat;
    } else {
        z_stream z{};
        deflateInit(&z, 9);
        // One filter byte, then the pixels packed and rounded up to a whole byte: 20000 pixels of
        // 1 bit give 1 + 2500 = 2501 bytes. All bits set is white at 1 bit as well as at 8.
        Bytes row(1 + (static_cast<std::size_t>(width) * depth + 7) / 8, 0xFF);
        // Filter type 0 means the bytes are the pixels themselves; 0xFF is no valid filter type.
        row[0] = 0;
        Bytes out(1 << 20);
        // The same row is compressed `height` times, so the picture is never held unpacked. The
        // one extra turn, y == height, has no input and only finishes the stream; without it the
        // data would lack its end.
        for (std::uint32_t y = 0; y <= height; ++y) {
            z.next_in = row.data();
            z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
            const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
            // A completely filled buffer may mean that more output is waiting, so deflate is
            // called again until it leaves room. Only then is the row's input used up and the next
            // row may replace it.
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, flush);
                rows.insert(rows.end(), out.data(), z.next_out);
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    PutChunk(png, "IDAT", rows);
    PutChunk(png, "IEND", {});
    return png;
}

std::string Base64(const Bytes& bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes past the end count as zero and their digits become '='. A single last byte 0x4D
        // gives n = 0x4D0000, digits 19 and 16, and so "TQ==".
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) |
                                (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += digits[(n >> 18) & 63];
        text += digits[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return text;
}

// A 1 x 1 frame on a logical screen of 45096 x 54778 pixels: 35 bytes.
Bytes ScreenGif() {
    // GIF numbers are little-endian: 28 B0 is 0xB028 = 45096 and FA D5 is 0xD5FA = 54778. A canvas
    // of that size has about 2.47 billion pixels, though the frame after ',' holds only one.
    return {'G',  'I',  'F',  '8',  '9',  'a',  0x28, 0xB0, 0xFA, 0xD5, 0x80, 0x00,
            0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, ',',  0x00, 0x00, 0x00, 0x00,
            0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, ';'};
}

// Squares like finder patterns (7 x 7 modules of 4 pixels, one module apart) over the whole
// picture, as a binary PGM.
Bytes FinderGrid(int side) {
    const std::string head = "P5 " + std::to_string(side) + " " + std::to_string(side) + " 255\n";
    Bytes pgm(head.begin(), head.end());
    constexpr int module = 4;
    // A cell is 36 pixels wide: seven modules of the square and a light one on either side. A side
    // of 1200 pixels holds 33 whole cells and part of another.
    constexpr int pitch = 9 * module;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Module position within the cell, from -1 to 7; the square covers 0 to 6, and both
            // end values are the light margin.
            const int mx = x % pitch / module - 1;
            const int my = y % pitch / module - 1;
            const bool inside = mx >= 0 && mx < 7 && my >= 0 && my < 7;
            // Distance from the centre module, counted in squares: 0 and 1 are the dark 3 x 3
            // core, 2 the light ring, 3 the dark frame. Pixel (8, 20) has mx = 1 and my = 4,
            // distance 2, and is light.
            const bool ring = std::max(std::abs(mx - 3), std::abs(my - 3)) == 2;
            pgm.push_back(inside && !ring ? 0 : 255);
        }
    }
    return pgm;
}

class HostileImages : public testing::Test {
  protected:
    // The output always goes to `out` in the test's folder, so a test can check that a refusal
    // left nothing there.
    CliRun Restore(const std::string& name, const Bytes& image) {
        WriteBytes(folder / name, image);
        CliLimits limits;
        limits.addressSpace = refusedImageSpace;
        return RunCli({"-d", "-o", folder / "out", folder / name}, folder, limits);
    }

    TempFolder folder;
};

TEST_F(HostileImages, ImagesTooLargeForMemoryAreRefusedBeforeTheyAreDecoded) {
    // Unpacked, its rows take 20000 x 2501 = 50,020,000 bytes, but equal rows compress so well
    // that the SVG around them stays small.
    const Bytes inner = WhitePng(20000, 20000, 1);
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"200\" height=\"200\"><image width=\"200\" height=\"200\" "
        "xlink:href=\"data:image/png;base64," +
        Base64(inner) + "\"/></svg>";
    const std::string outside =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"200\" height=\"200\"><use xlink:href=\"/etc/passwd#x\"/></svg>";
    // The header calls for 16000 x 16001 = 256,016,000 bytes of rows. Deflate expands by at most
    // about 1032 to 1, so 1000 bytes cannot supply them, and the expected message is the one for a
    // cut file rather than for a large one.
    const Bytes fewBytes(1000, 0x78);
    const struct {
        const char* name;
        Bytes image;
        std::string message;
    } cases[] = {
        {"screen.gif", ScreenGif(), "画像が大きすぎます"},
        {"1bit-50000.png", WhitePng(50000, 50000, 1), "画像が大きすぎます"},
        {"grey-30000.png", WhitePng(30000, 30000, 8), "画像が大きすぎます"},
        {"header-16000.png", WhitePng(16000, 16000, 8, &fewBytes), "画像が途中で切れています"},
        {"inner-png.svg", Bytes(svg.begin(), svg.end()),
         "ほかの画像やファイルを参照する SVG は読みません"},
        {"outside.svg", Bytes(outside.begin(), outside.end()),
         "ほかの画像やファイルを参照する SVG は読みません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = Restore(c.name, c.image);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // The whole error output is compared, so an extra line printed by a decoding library would
        // fail the case too.
        EXPECT_EQ(run.err, "vantrel-cli: " + (folder / c.name) +
                               ": 画像として読めません: " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(folder / "out"));
    }
}

TEST_F(HostileImages, ImagesCutShortSaySoWhateverTheFormat) {
    WriteBytes(folder / "s.bin", SeededBytes(400, 3));
    ASSERT_EQ(RunCli({"-s", "4", "-o", folder / "s.png", folder / "s.bin"}, folder).exitCode, 0);
    for (const char* format : {"jpg", "bmp"}) {
        ASSERT_EQ(Shell("/usr/bin/convert " + ShellQuote(folder / "s.png") + " -type truecolor " +
                        ShellQuote(folder / (std::string("s.") + format))),
                  0);
    }
    // A BMP written by the program itself is tested beside the one from convert, since the two
    // writers need not lay out the file alike.
    ASSERT_EQ(RunCli({"-o", folder / "own.bmp", folder / "s.bin"}, folder).exitCode, 0);
    for (const char* name : {"s.png", "s.jpg", "s.bmp", "own.bmp"}) {
        const Bytes whole = ReadBytes(folder / name);
        // The uncut file has to restore first; otherwise a failure of the cut one would prove
        // nothing about the cut.
        ASSERT_EQ(RunCli({"-d", "-o", "-", folder / name}, folder).exitCode, 0) << name;
        for (const int percent : {5, 30, 60, 90, 99}) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(percent) + " %");
            // The division rounds down, so the copy is always shorter than the file: 1001 bytes at
            // 99 % leave 990.
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(
                                                               whole.size() * percent / 100));
            const CliRun run = Restore(std::string("cut-") + name, cut);
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find("画像が途中で切れています"), std::string::npos) << run.err;
        }
    }
}

TEST_F(HostileImages, ASearchThatWouldNotEndStopsWithItsOwnMessage) {
    const CliRun run = Restore("grid.pgm", FinderGrid(1200));
    // A status of its own tells a search that ran out of time from an unreadable image, which
    // gives 1. The picture is only 1,440,000 pixels, so its size is not what stops it.
    EXPECT_EQ(run.exitCode, 66) << run.err;
    EXPECT_EQ(run.err,
              "vantrel-cli: " + (folder / "grid.pgm") +
                  ": ＱＲコードを探す時間 (5 秒) が尽きました。ＱＲコードの部分だけを切り出して"
                  "ください\n");
}

}  // namespace
