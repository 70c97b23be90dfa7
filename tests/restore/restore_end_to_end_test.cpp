// vantrel-cli --restore as a user runs it: symbols written by the tool, by
// ImageMagick from them and by qrencode come back as the files they hold,
// with the right name and time stamp; hostile archives never write outside
// the output's folder; every failure has its status, names the image or the
// file, and writes nothing.
#include <sys/stat.h>
#include <time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "archiver_test_support.h"
#include "cli_runner.h"
#include "hand_made_archive.h"

namespace {

namespace fs = std::filesystem;

using archiver_test::ShellQuote;

// These tests drive vantrel-cli as a child process and judge it by its exit status, its two output
// streams and the files it leaves behind. Each test makes images in its own temporary folder, with
// the tool, convert or qrencode, restores them with -d or --restore, and compares the bytes with
// those that went in. Since a restore refuses a name that is already taken, the tests move, remove
// or redirect files between runs. Where nothing extra may be written, a Tree snapshot taken just
// before the run is compared with one taken after it.
class RestoreEndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        // DOS times in level 0 headers are local: pin the zone for both ends.
        setenv("TZ", "Asia/Tokyo", 1);
        // setenv changes the environment that child processes inherit; tzset makes this process's
        // own C library take up the zone too, which localtime_r relies on.
        tzset();
    }

    // Writes `bytes` as a symbol with vantrel-cli and returns the image's path.
    std::string Symbol(const std::vector<std::uint8_t>& bytes, const std::string& name,
                       std::vector<std::string> options = {}) {
        // The input stays in the folder beside its image. A test that restores under the same name
        // has to move it away first, or the restore ends with 73.
        WriteBytes(folder / name, bytes);
        std::string image = folder / (name + "_QRCODE.bmp");
        // The caller's options go before -o, so {"-l", "L"} runs as: -l L -o image input.
        options.insert(options.end(), {"-o", image, folder / name});
        const CliRun run = RunCli(options, folder);
        // EXPECT, because a function that returns a value cannot use ASSERT; the caller gets the
        // path even after a failure.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return image;
    }

    TempFolder folder;
};

TEST_F(RestoreEndToEnd, FilesComeBackWithTheirBytesNameAndTime) {
    std::vector<std::uint8_t> binary = SeededBytes(300, 11);
    // Zero bytes at both ends and 0xFF near the start show up any handling of the data as a C
    // string or as text.
    binary[0] = 0x00;
    binary[1] = 0xFF;
    binary[299] = 0x00;
    const std::string text = "何行かのテキスト\nwith ASCII too.\r\n";
    std::string longText;
    // This makes 6890 bytes, more than the 2953 that the largest symbol holds at level L, so the
    // text fits only when it is packed.
    for (int i = 0; i < 200; ++i) {
        longText += "line " + std::to_string(i) + " of a text that packs well\n";
    }
    // 2953 and 1273 bytes are what a version 40 symbol holds in byte mode at levels L and H, so
    // those two rows sit exactly on the limit.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> options;
    } files[] = {
        {"one.byte", {0x41}, {}},
        {"note.txt", BytesOf(text), {}},
        {"binary.dat", binary, {}},
        {"largest-L.bin", SeededBytes(2953, 12), {"-l", "L"}},
        {"largest-H.bin", SeededBytes(1273, 13), {"-l", "H"}},
        {"packed.txt", BytesOf(longText), {"--lha"}},
        {"報告書.txt", BytesOf(text), {"--lha"}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string input = folder / file.name;
        // Only the first option is looked at, so a packed row has to list --lha first.
        const bool packed = !file.options.empty() && file.options[0] == "--lha";
        const std::string image = Symbol(file.bytes, file.name, file.options);
        const std::time_t stamp = 1767290646;  // 2026-01-02 03:04:06 +09:00, an even second
        const timespec times[2] = {{stamp, 0}, {stamp, 0}};
        // Symbol() has just written the input, so its time is now; the known stamp can only be set
        // afterwards.
        ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
        if (packed) {  // packed again, now that the input has its time
            ASSERT_EQ(RunCli({"--lha", "-o", image, input}, folder).exitCode, 0);
        }
        // Frees the name the restore will use; the run below has no -o and no --force.
        fs::rename(input, input + ".original");

        const CliRun run = RunCli({"--restore", image}, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The size told is that of the restored file, not of the packed data: 6890 for packed.txt.
        EXPECT_EQ(run.out,
                  "復元しました: " + input + " (" + std::to_string(file.bytes.size()) + " byte)\n");
        EXPECT_EQ(ReadBytes(input), file.bytes);
        // An unpacked symbol carries only the file's bytes, so there is no time to compare for
        // those rows.
        if (packed) {
            EXPECT_EQ(ModifiedTime(input), stamp);
        }
    }
}

// Packed in Tokyo, restored in New York or anywhere: the archive holds Unix time, so the file
// comes back to the second (an odd one too), and lhasa, bsdtar and jlha all read that time.
TEST_F(RestoreEndToEnd, TimeStampsSurviveTimeZonesToTheSecond) {
    const std::string input = folder / "note.txt";
    WriteBytes(input, BytesOf("written in Tokyo\n"));
    const std::time_t stamp = 1767290647;  // 2026-01-02 03:04:07 in Tokyo, Jan 1 in New York
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
    const std::string image = folder / "note.txt_QRCODE.bmp";
    // Without -o the image is named after the input, which gives the path in `image`.
    ASSERT_EQ(RunCli({"--lha", input}, folder).exitCode, 0);  // under Asia/Tokyo (SetUp)
    // --raw writes the archive itself instead of the file inside it, so that the other programs
    // can open it.
    ASSERT_EQ(RunCli({"-d", "--raw", "-o", folder / "note.lzh", image}, folder).exitCode, 0);

    for (const char* zone : {"America/New_York", "UTC", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        setenv("TZ", zone, 1);
        // The restore takes the zone from its environment, while localtime_r below needs it in
        // this process.
        tzset();
        // note.txt still exists under its own name, so the restore goes to another one.
        const CliRun run = RunCli({"-d", "-o", folder / "restored", image}, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ModifiedTime(folder / "restored"), stamp);
        // The next zone's restore would be refused if this file were still there.
        fs::remove(folder / "restored");
        for (const char* extract : {"lhasa -xq", "bsdtar -xf"}) {
            // A fresh folder for each program, so that a file left by the first cannot pass for
            // the second's.
            fs::create_directories(folder / "x");
            ASSERT_EQ(Shell("cd " + ShellQuote(folder / "x") + " && " + extract + " ../note.lzh"),
                      0);
            EXPECT_EQ(ModifiedTime(folder / "x/note.txt"), stamp) << extract;
            fs::remove_all(folder / "x");
        }
        // jlha sets no time when it extracts; its listing shows the local date.
        char date[32];
        std::tm local{};
        localtime_r(&stamp, &local);
        // The same stamp gives "Jan 01  2026" for New York and UTC but "Jan 02  2026" for Tokyo,
        // so a listing that ignored the zone would fail in one of them. The two spaces before the
        // year match the listing's columns.
        std::strftime(date, sizeof date, "%b %d  %Y", &local);
        ASSERT_EQ(Shell("jlha -v " + ShellQuote(folder / "note.lzh") + " > " +
                        ShellQuote(folder / "listing")),
                  0);
        const std::vector<std::uint8_t> listing = ReadBytes(folder / "listing");
        EXPECT_NE(std::string(listing.begin(), listing.end()).find(date), std::string::npos)
            << date;
    }
}

TEST_F(RestoreEndToEnd, ImagesFromOtherProgramsAndInEveryFormatRestore) {
    const std::vector<std::uint8_t> data = SeededBytes(400, 21);
    WriteBytes(folder / "data.bin", data);
    // These are the s1, s2 and s8 files of the table below. Rows without a source read them as
    // they are; the others are converted from s2.bmp.
    for (const char* size : {"1", "2", "8"}) {
        ASSERT_EQ(RunCli({"-s", size, "-o", folder / (std::string("s") + size + ".bmp"),
                          folder / "data.bin"},
                         folder)
                      .exitCode,
                  0);
    }
    // ImageMagick's own convert, from the 2-pixel symbol (a blur of 0.6 pixel is 0.3 module).
    const struct {
        const char* name;
        const char* source;
        const char* conversion;
    } images[] = {
        {"s1.bmp", nullptr, nullptr},
        {"s2.bmp", nullptr, nullptr},
        {"s8.bmp", nullptr, nullptr},
        {"scaled3.png", "s2.bmp", "-scale 300%"},
        {"quality60.jpg", "s2.bmp", "-quality 60"},
        {"rotated90.png", "s2.bmp", "-rotate 90"},
        {"rotated7.png", "s2.bmp", "-background white -rotate 7"},
        {"scan.png", "s2.bmp",
         "-colorspace Gray -blur 0x0.6 -seed 7 -attenuate 0.4 +noise Gaussian -depth 8 "
         "-type Grayscale"},
        {"grey8.bmp", "s2.bmp", "-type Grayscale BMP3:"},
        {"truecolour24.bmp", "s2.bmp", "-type TrueColor BMP3:"},
        {"alpha32.bmp", "s2.bmp", "-type TrueColorAlpha"},
        {"page.tiff", "s2.bmp", ""},
        {"page.pgm", "s2.bmp", ""},
        {"page.ppm", "s2.bmp", ""},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.name);
        std::string path = folder / image.name;
        if (image.source != nullptr) {
            std::string conversion = image.conversion;
            std::string target = path;
            // For "-type Grayscale BMP3:" the last space is at index 15: the target becomes
            // "BMP3:" plus the path and the conversion keeps "-type Grayscale ". The target has to
            // be taken before the erase, which removes the prefix.
            if (conversion.ends_with(":")) {  // a format prefix for the target
                target = conversion.substr(conversion.rfind(' ') + 1) + path;
                conversion.erase(conversion.rfind(' ') + 1);
            }
            // The conversion is left unquoted so that the shell splits it into options; only the
            // paths are quoted.
            ASSERT_EQ(Shell("/usr/bin/convert " + ShellQuote(folder / image.source) + " " +
                            conversion + " " + ShellQuote(target)),
                      0);
        }
        // These names do not end in _QRCODE, so without -o the restore would be refused with 64,
        // as for photo.bmp further down.
        const CliRun run = RunCli({"-d", "-o", folder / "out", path}, folder);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadBytes(folder / "out"), data);
        // Otherwise a later row whose restore failed could be compared with this row's file and
        // pass.
        std::remove((folder / "out").c_str());
    }

    // qrencode's own symbol of the same bytes, read from standard input.
    ASSERT_EQ(Shell("qrencode -8 -r " + ShellQuote(folder / "data.bin") + " -o " +
                    ShellQuote(folder / "qrencode.png")),
              0);
    // An image from standard input has no name to derive the output from, hence -o. The cd makes
    // both relative names lie in the test's folder.
    ASSERT_EQ(Shell("cd " + ShellQuote(folder.path) +
                    " && " VANTREL_CLI_PATH " -d -o piped - < qrencode.png > /dev/null"),
              0);
    EXPECT_EQ(ReadBytes(folder / "piped"), data);
    // And out again through a pipe.
    ASSERT_EQ(Shell(VANTREL_CLI_PATH " -d -o - " + ShellQuote(folder / "qrencode.png") + " > " +
                    ShellQuote(folder / "stdout")),
              0);
    // Equal bytes also mean that no message was mixed into standard output.
    EXPECT_EQ(ReadBytes(folder / "stdout"), data);
}

TEST_F(RestoreEndToEnd, HostileArchivesNeverWriteOutsideTheImagesFolder) {
    fs::create_directories(folder / "outside");
    // Two levels deep on purpose: from work/sub, "../../x" would land in the temporary folder
    // itself, where the Tree comparison sees it.
    fs::create_directories(folder / "work/sub");
    const std::string outside = folder / "outside/x";
    const HandMadeMember good{"x", "data"};
    const std::vector<std::uint8_t> whole = HandMadeArchive({{"t.txt", "some data here"}});
    const std::vector<std::uint8_t> truncated(whole.begin(), whole.end() - 5);
    const struct {
        const char* what;
        std::vector<std::uint8_t> archive;
        int status;
        const char* restoredAs;  // in work/sub; null when nothing is written
    } cases[] = {
        {"../../x", HandMadeArchive({{"../../x", "data"}}), 0, "x"},
        {"absolute path", HandMadeArchive({{outside, "data"}}), 0, "x"},
        {"/etc/x", HandMadeArchive({{"/etc/x", "data"}}), 0, "x"},
        {"a/b", HandMadeArchive({{"a/b", "data"}}), 0, "b"},
        {"a\\..\\..\\b", HandMadeArchive({{"a\\..\\..\\b", "data"}}), 0, "b"},
        {"empty name", HandMadeArchive({{"", "data"}}), 65, nullptr},
        {"control characters", HandMadeArchive({{"\x1b[2J\x07\x01\x7f", "data"}}), 0, "_[2J___"},
        {"declared size larger", HandMadeArchive({{"x", "data", 3}}), 65, nullptr},
        {"declared size smaller", HandMadeArchive({{"x", "data", -2}}), 65, nullptr},
        {"wrong CRC", HandMadeArchive({{"x", "data", 0, 0x0100}}), 65, nullptr},
        {"two members", HandMadeArchive({good, {"y", "more"}}), 65, nullptr},
        {"truncated", truncated, 65, nullptr},
    };
    const std::string image = folder / "work/sub/hostile.lzh_QRCODE.bmp";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(folder / "archive", c.archive);
        // The archive goes in as an ordinary file, without --lha, so the symbol holds exactly
        // these bytes. Each case writes over the same image.
        ASSERT_EQ(RunCli({"-o", image, folder / "archive"}, folder).exitCode, 0);
        std::remove((folder / "archive").c_str());
        // Taken after the image is written, so the restore alone accounts for any difference.
        const auto before = Tree(folder.path);

        const CliRun run = RunCli({"-d", image}, folder);
        EXPECT_EQ(run.exitCode, c.status) << run.err;
        auto expected = before;
        if (c.restoredAs != nullptr) {
            // 4 is the length of "data". Comparing whole trees catches a file in the wrong place
            // as well as a missing one.
            expected["work/sub/" + std::string(c.restoredAs)] = 4;
            EXPECT_EQ(ReadBytes(folder / "work/sub/" + c.restoredAs), BytesOf("data"));
        } else {
            // Only the start is compared, because the reason after it differs from case to case.
            EXPECT_TRUE(run.err.starts_with("vantrel-cli: " + image +
                                            ": ＱＲコードの中の書庫が壊れています: "))
                << run.err;
        }
        EXPECT_EQ(Tree(folder.path), expected);
        // This path lies outside the temporary folder, so the Tree comparison cannot see it.
        EXPECT_FALSE(fs::exists("/etc/x"));
        if (c.restoredAs != nullptr) {
            // Several cases restore to "x"; one left behind would make the next end with 73.
            fs::remove(folder / "work/sub/" + c.restoredAs);
        }
    }
}

TEST_F(RestoreEndToEnd, FailuresHaveTheirStatusNameTheFileAndWriteNothing) {
    // The symbol holds "kept safe", 9 bytes, which is where the two 9s in the two-symbol message
    // come from. The next line gives kept.txt other contents, so an unwanted replacement would
    // show.
    const std::string image = Symbol(BytesOf("kept safe"), "kept.txt");
    WriteBytes(folder / "kept.txt", BytesOf("the user's own file"));
    WriteBytes(folder / "text.png", BytesOf("not an image at all"));
    ASSERT_EQ(Shell("/usr/bin/convert -size 200x200 xc:white " + ShellQuote(folder / "blank.png")),
              0);
    // +append sets the two copies side by side, giving one image with two symbols.
    ASSERT_EQ(Shell("/usr/bin/convert " + ShellQuote(image) + " " + ShellQuote(image) +
                    " +append " + ShellQuote(folder / "two_QRCODE.png")),
              0);
    ASSERT_EQ(Shell("cp " + ShellQuote(image) + " " + ShellQuote(folder / "photo.bmp")), 0);
    const auto before = Tree(folder.path);

    // Each message is the start of standard error after the program's name. The statuses differ by
    // cause: 73 for an output that exists, 1 for an image that cannot be read, 66 for no symbol,
    // 65 for more than one, 64 for wrong usage.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"-d", image}, 73, folder / "kept.txt" + ": すでに存在します (--force で置き換えます)"},
        {{"-d", folder / "missing.png"},
         1,
         folder / "missing.png" + ": 画像を読めません: " + SystemReason(ENOENT)},
        {{"-d", folder / "text.png"}, 1, folder / "text.png" + ": 画像として読めません: "},
        {{"-d", folder.path}, 1, folder.path + ": 画像を読めません: 通常のファイルではありません"},
        {{"-d", folder / "blank.png"}, 66, folder / "blank.png" + ": ＱＲコードが見つかりません"},
        {{"-d", folder / "two_QRCODE.png"},
         65,
         folder / "two_QRCODE.png" + ": ＱＲコードが 2 個見つかりました (9 byte, 9 byte)。"},
        {{"-d", folder / "photo.bmp"}, 64, folder / "photo.bmp" + ": 画像の名前が _QRCODE.bmp"},
        {{"-d", "-o", folder / "a", image, image}, 64, "-o は復元する画像が一つのときだけ使えます"},
        {{"--raw", image},
         64,
         "--force、--raw と --ignore-parity は復元 (-d, --restore) のときだけ使えます"},
        {{"-d"}, 64, "復元する画像が指定されていません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun run = RunCli(c.args, folder);
        EXPECT_EQ(run.exitCode, c.status) << run.err;
        EXPECT_TRUE(run.err.starts_with("vantrel-cli: " + c.message)) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Tree(folder.path), before);
    }
    EXPECT_EQ(ReadBytes(folder / "kept.txt"), BytesOf("the user's own file"));

    // --force replaces the file, and a later image still restores after a failed one.
    const CliRun forced = RunCli({"-d", "--force", folder / "blank.png", image}, folder);
    // The first image's failure stays the status although the second one restores.
    EXPECT_EQ(forced.exitCode, 66);
    EXPECT_EQ(ReadBytes(folder / "kept.txt"), BytesOf("kept safe"));

    // A folder the user may not write: as an ordinary user, nothing appears in it.
    fs::create_directories(folder / "locked");
    // The temporary folder needs 755 as well: if nobody could not pass through it, the run would
    // fail at reading the image and never reach the write under test.
    ASSERT_EQ(
        Shell("cp " + ShellQuote(image) + " " + ShellQuote(folder / "locked/") + " && chmod 755 " +
              ShellQuote(folder.path) + " " + ShellQuote(folder / "locked")),
        0);
    const auto lockedBefore = Tree(folder / "locked");
    // 3 rather than 1 shows that the image was read and that writing the output is what failed.
    EXPECT_EQ(
        Shell("setpriv --reuid=nobody --regid=nogroup --clear-groups " VANTREL_CLI_PATH " -d " +
              ShellQuote(folder / "locked/kept.txt_QRCODE.bmp") + " 2>/dev/null"),
        3);
    EXPECT_EQ(Tree(folder / "locked"), lockedBefore);
}

}  // namespace
