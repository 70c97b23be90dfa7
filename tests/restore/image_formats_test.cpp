// Every kind of PNG a program writes comes back to the symbol's bytes: each row filter, grey,
// RGB, palette, 16 bits, interlaced and with transparency, whichever decoder takes it; and a
// JPEG photo large enough to be searched at half size first.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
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

namespace {

// A small symbol drawn inside a large one is two symbols, not hidden by the large one, which
// the exact grid alone would read.
TEST(ImageFormats, ASymbolInsideAnotherIsReadAsTwo) {
    TempFolder folder;
    WriteBytes(folder / "outer.txt", BytesOf("outer symbol text"));
    WriteBytes(folder / "inner.txt", BytesOf("inner"));
    ASSERT_EQ(RunCli({"-l", "H", "-v", "10", "-s", "8", "-t", "PNG", "-o", folder / "outer.png",
                      folder / "outer.txt"},
                     folder)
                  .exitCode,
              0);
    ASSERT_EQ(RunCli({"-v", "1", "-s", "3", "-m", "2", "-t", "PNG", "-o", folder / "inner.png",
                      folder / "inner.txt"},
                     folder)
                  .exitCode,
              0);
    ASSERT_EQ(Shell("/usr/bin/convert " + ShellQuote(folder / "outer.png") + " " +
                    ShellQuote(folder / "inner.png") + " -gravity center -composite " +
                    ShellQuote(folder / "nested.png")),
              0);
    const CliRun run = RunCli({"-d", "-o", "-", folder / "nested.png"}, folder);
    EXPECT_EQ(run.exitCode, 65) << run.err;
    EXPECT_NE(run.err.find("ＱＲコードが 2 個見つかりました (17 byte, 5 byte)"), std::string::npos)
        << run.err;
    // The large one alone is still read by the exact grid.
    const CliRun outer = RunCli({"-d", "-o", "-", folder / "outer.png"}, folder);
    EXPECT_EQ(outer.exitCode, 0) << outer.err;
    EXPECT_EQ(outer.out, "outer symbol text");
}

}  // namespace

namespace {

// PNG and JPEG are read by a module of their own: without it the tool's own BMP still
// restores, and a PNG names the module that is missing.
TEST(ImageFormats, WithoutTheDecodingModuleOnlyPngAndJpegFail) {
    TempFolder folder;
    const std::filesystem::path built = std::filesystem::path(VANTREL_CLI_PATH).parent_path();
    const std::string program = folder / "vantrel-cli";
    std::filesystem::copy_file(VANTREL_CLI_PATH, program);
    std::filesystem::copy_file(built / "vantrel_restore.so", folder / "vantrel_restore.so");
    LinkCatalogsBeside(folder.path);
    const std::vector<std::uint8_t> bytes = SeededBytes(300, 7);
    WriteBytes(folder / "s.bin", bytes);
    ASSERT_EQ(RunCli({"-o", folder / "s.bmp", folder / "s.bin"}, folder).exitCode, 0);
    ASSERT_EQ(RunCli({"-t", "PNG", "-o", folder / "s.png", folder / "s.bin"}, folder).exitCode, 0);

    const CliRun bmp = RunCli({"-d", "-o", "-", folder / "s.bmp"}, folder, {}, program);
    EXPECT_EQ(bmp.exitCode, 0) << bmp.err;
    EXPECT_EQ(std::vector<std::uint8_t>(bmp.out.begin(), bmp.out.end()), bytes);
    const CliRun png = RunCli({"-d", "-o", "-", folder / "s.png"}, folder, {}, program);
    EXPECT_EQ(png.exitCode, 1);
    EXPECT_EQ(png.err, "vantrel-cli: " + folder.path +
                           "/s.png: 画像として読めません: PNG と JPEG の画像を読むモジュール "
                           "vantrel_png_jpeg.so を読み込めません: " +
                           SystemReason(ENOENT) + "\n");
    EXPECT_TRUE(png.out.empty());
}

// A packed symbol needs the unpacking module: without it the restore and --verify say that the
// module cannot be loaded (status 69, as for the restore module), not that the archive is damaged.
TEST(ImageFormats, WithoutTheUnpackingModuleAPackedSymbolIsAModuleUnavailable) {
    TempFolder folder;
    const std::filesystem::path built = std::filesystem::path(VANTREL_CLI_PATH).parent_path();
    const std::string program = folder / "vantrel-cli";
    std::filesystem::copy_file(VANTREL_CLI_PATH, program);
    std::filesystem::copy_file(built / "vantrel_restore.so", folder / "vantrel_restore.so");
    std::filesystem::copy_file(built / "unlha32.so", folder / "unlha32.so");
    LinkCatalogsBeside(folder.path);
    WriteBytes(folder / "s.txt", BytesOf("packed, then restored"));
    ASSERT_EQ(RunCli({"--lha", "-o", folder / "s.bmp", folder / "s.txt"}, folder).exitCode, 0);

    const std::string unavailable =
        "展開モジュール vantrel_unpack.so を読み込めません: " + SystemReason(ENOENT);
    const CliRun restored =
        RunCli({"-d", "-o", folder / "back.txt", folder / "s.bmp"}, folder, {}, program);
    EXPECT_EQ(restored.exitCode, 69) << restored.err;
    EXPECT_EQ(restored.err, "vantrel-cli: " + folder / "s.bmp" + ": " + unavailable + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "back.txt"));

    const CliRun verified = RunCli({"--lha", "--verify", "-o", folder / "v.bmp", folder / "s.txt"},
                                   folder, {}, program);
    EXPECT_EQ(verified.exitCode, 69) << verified.err;
    EXPECT_EQ(verified.err, "検証できません: " + unavailable + "\n");
}

}  // namespace
