// Every kind of PNG a program writes comes back to the symbol's bytes: each row filter, grey,
// RGB, palette, 16 bits, interlaced and with transparency, whichever decoder takes it; and a
// JPEG photo large enough to be searched at half size first.
#include <gtest/gtest.h>

#include <string>

#include "archiver_test_support.h"
#include "cli_runner.h"

namespace {

using archiver_test::ShellQuote;

TEST(ImageFormats, PngsOfEveryKindAndALargePhotoRestore) {
    TempFolder folder;
    const std::vector<std::uint8_t> bytes = SeededBytes(600, 21);
    WriteBytes(folder / "s.bin", bytes);
    ASSERT_EQ(
        RunCli({"-s", "3", "-t", "PNG", "-o", folder / "s.png", folder / "s.bin"}, folder).exitCode,
        0);
    const struct {
        const char* name;
        std::string operations;
    } cases[] = {
        {"none.png", "-define png:compression-filter=0 -type Grayscale -depth 8"},
        {"sub.png", "-define png:compression-filter=1 -type Grayscale -depth 8"},
        {"up.png", "-define png:compression-filter=2 -type Grayscale -depth 8"},
        {"average.png", "-define png:compression-filter=3 -type Grayscale -depth 8"},
        {"paeth.png", "-define png:compression-filter=4 -type Grayscale -depth 8"},
        {"paeth-noise.png",
         "-define png:compression-filter=4 -seed 3 -attenuate 0.4 +noise Gaussian -colorspace "
         "Gray -depth 8"},
        {"rgb-paeth.png",
         "-define png:compression-filter=4 -fill '#c03020' -tint 60 -type TrueColor -depth 8"},
        {"rgb-average.png", "-define png:compression-filter=3 -type TrueColor -depth 8"},
        {"palette.png", "-type Palette"},
        {"grey16.png", "-type Grayscale -depth 16"},
        {"interlaced.png", "-interlace PNG -type Grayscale -depth 8"},
        {"alpha.png",
         "-alpha set -channel A -evaluate set 80% +channel -type TrueColorAlpha -depth 8"},
        {"photo.jpg",
         "-filter point -resize 1100% -bordercolor '#8a8070' -border 1200x900 -blur 0x1 "
         "-quality 90"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Shell("/usr/bin/convert " + ShellQuote(folder / "s.png") + " " + c.operations +
                        " " + ShellQuote(folder / c.name)),
                  0);
        const CliRun run = RunCli({"-d", "-o", "-", folder / c.name}, folder);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(std::vector<std::uint8_t>(run.out.begin(), run.out.end()), bytes);
    }
}

}  // namespace
