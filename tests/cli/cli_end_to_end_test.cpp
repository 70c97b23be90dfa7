// vantrel-cli as a user runs it: files of several kinds become symbols that
// two independent readers decode to the exact bytes, and every failure gives
// its message and exit code and leaves the user's files as they were.
#include <gtest/gtest.h>
#include <libintl.h>

#include <random>

#include "cli_runner.h"

namespace {

// The number in "ＱＲコードを N 型で生成しました", or 0.
int VersionInMessage(const std::string& out) {
    const std::string head = "ＱＲコードを ";
    const std::string tail = " 型で生成しました\n";
    // rfind with position 0 matches at the very start or not at all. The size check must come
    // before the compare, because out.size() - tail.size() would wrap for a short text; it also
    // keeps head and tail from sharing bytes.
    if (out.rfind(head, 0) != 0 || out.size() < head.size() + tail.size() ||
        out.compare(out.size() - tail.size(), tail.size(), tail) != 0) {
        return 0;
    }
    // atoi stops at the space that opens the tail. Text without digits there gives 0, the same
    // answer as a message of another form.
    return std::atoi(out.c_str() + head.size());
}

// The version drawn in the file: its side in pixels is (4v + 17 + 8) m.
int VersionInFile(const std::string& bmpPath, int moduleSize) {
    // With version 5 at one pixel per module the side is 45, and (45 - 8 - 17) / 4 = 5. The 8 is
    // the margin of four modules on both sides, so this holds for runs that leave the margin at
    // its default.
    const StoredPixels pixels(ReadBytes(bmpPath));
    return (pixels.side / moduleSize - 8 - 17) / 4;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// GoogleTest builds a new fixture object for each TEST_F, so each test starts with its own folder
// and can compare the folder's whole list of entries.
class CliEndToEnd : public testing::Test {
  protected:
    std::string Input(const std::vector<std::uint8_t>& bytes,
                      const std::string& name = "input.bin") {
        WriteBytes(folder / name, bytes);
        return folder / name;
    }

    TempFolder folder;
};

TEST_F(CliEndToEnd, FilesOfEveryKindAtEveryLevelDecodeToTheirBytes) {
    // Both arrays are indexed by the same level number, so their order has to match.
    const char* const levels[] = {"L", "M", "Q", "H"};
    const std::uint32_t largest[] = {2953, 2331, 1663, 1273};
    const std::string japanese = "ＱＲコードに収めるテキスト\n改行もそのまま。\r\n";
    for (int level = 0; level < 4; ++level) {
        const struct {
            const char* kind;
            std::vector<std::uint8_t> bytes;
            int moduleSize;
        } files[] = {
            {"one byte", {0x00}, 2},
            {"UTF-8 text", BytesOf(japanese), 1},
            {"random binary", SeededBytes(500, 100 + level), 2},
            {"all zero", std::vector<std::uint8_t>(1000, 0x00), 2},
            {"all 0xFF", std::vector<std::uint8_t>(777, 0xFF), 3},
            {"the most the level holds", SeededBytes(largest[level], 200 + level), 2},
        };
        for (const auto& file : files) {
            SCOPED_TRACE(testing::Message() << "level " << levels[level] << ", " << file.kind);
            const std::string input = Input(file.bytes);
            const std::string output = folder / "symbol.bmp";
            // Each pass reuses the names input.bin and symbol.bmp. With --verify the program also
            // reads its own symbol back, so status 0 covers that check before the outside readers
            // start.
            const CliRun run = RunCli({input, "-l", levels[level], "-s",
                                       std::to_string(file.moduleSize), "-o", output, "--verify"},
                                      folder);
            // This has to be an ASSERT: after a failed run the readers below could pick up the
            // symbol.bmp of the pass before.
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.err, "");
            const int version = VersionInMessage(run.out);
            // VersionInMessage returns 0 for a message of the wrong form, so this line also checks
            // the wording.
            EXPECT_GE(version, 1) << run.out;
            EXPECT_EQ(VersionInFile(output, file.moduleSize), version);

            bool found = false;
            // The bytes and the flag are checked separately, so a symbol that wasn't found is told
            // apart from one that decoded to wrong bytes.
            EXPECT_EQ(DecodeWithZxing(output, folder, found), file.bytes);
            EXPECT_TRUE(found);
            std::vector<std::uint8_t> zbar;
            EXPECT_EQ(DecodeWithZbar(output, folder, zbar), 0);
            EXPECT_EQ(zbar, file.bytes);
        }
    }
}

TEST_F(CliEndToEnd, TheVersionIsRaisedWhenTheDataNeedsIt) {
    // 100 bytes at level L need version 5 (37 x 37 modules); version 1 is asked for.
    const std::string input = Input(SeededBytes(100, 7), "report.pdf");
    const CliRun run = RunCli({"-v", "1", "-s", "1", input}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "ＱＲコードを 5 型で生成しました\n");
    // The suffix goes after the full name, extension included: report.pdf becomes
    // report.pdf_QRCODE.bmp.
    const std::string output = input + "_QRCODE.bmp";  // the default name
    const StoredPixels pixels(ReadBytes(output));
    // Version 5 has 4 × 5 + 17 = 37 modules a side, drawn at one pixel each, and the margin adds
    // four on both sides.
    EXPECT_EQ(pixels.side, 37 + 8);
    bool found = false;
    EXPECT_EQ(DecodeWithZxing(output, folder, found), ReadBytes(input));

    // A prescribed mask and a higher minimum version are kept.
    const CliRun masked =
        RunCli({"-v", "12", "--mask", "3", "-o", folder / "m.bmp", input}, folder);
    EXPECT_EQ(masked.out, "ＱＲコードを 12 型で生成しました\n");
    EXPECT_EQ(DecodeWithZxing(folder / "m.bmp", folder, found), ReadBytes(input));
}

TEST_F(CliEndToEnd, EveryFailureGivesItsMessageAndExitCodeAndWritesNothing) {
    Input({}, "empty");
    Input(BytesOf("abc"), "abc");
    Input(SeededBytes(3000, 8), "big");
    Input(SeededBytes(2400, 9), "medium");
    std::filesystem::create_directory(folder / "dir");
    // Opening a FIFO for reading normally blocks until a writer comes. None does here, so the
    // program has to report the input as unreadable instead of waiting.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
    const std::string unreadable = "指定されたファイルが見つからないか、壊れています\n";
    const std::string tooLarge = "ＱＲコードの容量をオーバーしています\n";
    const std::string saveFailed = "ファイル保存に失敗しました\n";
    // The status tells the stage that failed: 1 for reading the input, 2 for capacity, 3 for
    // saving. The rows for capacity also expect the size, the limit and a remedy in the text after
    // the first line.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string firstLine;
        std::vector<std::string> alsoSays;
    } cases[] = {
        {"missing input", {folder / "nothing"}, 1, unreadable, {}},
        {"empty input", {folder / "empty"}, 1, unreadable, {}},
        {"a directory", {folder / "dir"}, 1, unreadable, {}},
        {"a FIFO without a writer", {folder / "fifo", "-o", folder / "out.bmp"}, 1, unreadable, {}},
        {"too large for any level",
         {folder / "big", "-o", folder / "out.bmp"},
         2,
         tooLarge,
         {"3000 バイト", "2953 バイト", "--lha"}},
        {"too large for level M",
         {folder / "medium", "-l", "M", "-o", folder / "out.bmp"},
         2,
         tooLarge,
         {"2400 バイト", "2331 バイト", "-l L"}},
        {"output in a missing folder",
         {folder / "abc", "-o", folder / "no/out.bmp"},
         3,
         saveFailed,
         {}},
        {"output is a directory", {folder / "abc", "-o", folder / "dir"}, 3, saveFailed, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The entries are listed before each run and compared after it, so a partial or temporary
        // file left by a failed save would be noticed as well as a finished one.
        const std::set<std::string> before = folder.Entries();
        const CliRun run = RunCli(c.args, folder);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        // Just the beginning is compared, because more lines with details may follow the fixed
        // message.
        EXPECT_EQ(run.err.substr(0, c.firstLine.size()), c.firstLine);
        for (const auto& text : c.alsoSays) {
            EXPECT_TRUE(Contains(run.err, text)) << run.err;
        }
        EXPECT_EQ(folder.Entries(), before);
    }
}

TEST_F(CliEndToEnd, ASparseFiveGibibyteFileIsSizedButNeverLoaded) {
    const std::string input = folder / "huge.img";
    {
        const int fd = open(input.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate sets the length without writing data, so the file takes next to no disk space
        // on a file system with sparse files. The shift is done in off_t because 5 << 30 doesn't
        // fit in a 32-bit int.
        ASSERT_EQ(ftruncate(fd, off_t{5} << 30), 0);
        close(fd);
    }
    // The address space cap is left out under AddressSanitizer, which reserves far more address
    // space for its shadow memory than the cap would allow.
    CliLimits limits;
#if !defined(__SANITIZE_ADDRESS__)
    limits.addressSpace = rlim_t{512} << 20;  // far below 5 GiB: loading it would fail
#endif
    const CliRun run = RunCli({input, "-o", folder / "out.bmp"}, folder, limits);
    EXPECT_EQ(run.exitCode, 2);
    // Reaching the capacity message within the cap shows that the size was found without reading
    // the content into memory.
    EXPECT_EQ(run.err.rfind("ＱＲコードの容量をオーバーしています\n", 0), 0u) << run.err;
    EXPECT_TRUE(Contains(run.err, "5368709120 バイト")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.bmp"));
}

// Memory or descriptors running short end with status 1 or 3 and a line that says so, naming
// what ran short: never a crash, an abort, a module called missing, a reason that is not the
// one ("No such file or directory") or the input blamed. Under about 3.6 MB of address space
// the dynamic loader itself cannot start the program (status 127), which nothing can help.
TEST_F(CliEndToEnd, ResourceShortagesSayWhatRanShort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here";
#else
    const std::string input = Input(SeededBytes(6000, 12), "set.bin");
    const std::string small = Input(SeededBytes(500, 13), "small.bin");
    ASSERT_EQ(RunCli({small, "-o", folder / "small.bmp"}, folder).exitCode, 0);
    const struct {
        const char* name;
        std::vector<std::string> args;
        rlim_t fromKb, toKb, stepKb;
    } cases[] = {
        // Where the runtime's own room for reporting a failed allocation is missing.
        {"a symbol", {small, "-o", folder / "a.bmp"}, 3600, 4100, 16},
        {"a packed set", {"--split", "--lha", input, "-o", folder / "b.png"}, 3600, 4100, 16},
        {"a restore",
         {"-d", "--force", "-o", folder / "r.bin", folder / "small.bmp"},
         3600,
         4100,
         16},
        // Loading the sheet module and drawing the sheet (cairo, fontconfig).
        {"a PDF sheet",
         {"--split", input, "-o", folder / "c.png", "--sheet", folder / "s.pdf"},
         4096,
         40960,
         512},
        {"a PNG sheet",
         {"--split", input, "-o", folder / "d.png", "--sheet", folder / "s.png"},
         40960,
         65536,
         512},
        // Loading the restore module for --verify.
        {"--verify", {small, "-o", folder / "v.png", "--verify"}, 4096, 65536, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int refused = 0;
        for (rlim_t kb = c.fromKb; kb <= c.toKb; kb += c.stepKb) {
            SCOPED_TRACE(std::to_string(kb) + " KB");
            CliLimits limits;
            limits.addressSpace = kb << 10;
            const CliRun run = RunCli(c.args, folder, limits);
            if (run.exitCode == 127) {  // the loader, before the program runs
                EXPECT_TRUE(Contains(run.err, "error while loading shared libraries") ||
                            Contains(run.err, "cannot allocate TLS"))
                    << run.err;
                continue;
            }
            ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 3)
                << run.exitCode << "\n"
                << run.err;
            if (run.exitCode != 0) {
                ++refused;
                // In the user's language: the system's text, or the restore's own.
                EXPECT_TRUE(Contains(run.err, std::strerror(ENOMEM)) ||
                            Contains(run.err, dgettext("libc", "Cannot allocate memory")) ||
                            Contains(run.err, "メモリを確保できません") ||
                            Contains(run.err, "メモリが足りません") || Contains(run.err, "memory"))
                    << run.err;
                EXPECT_FALSE(Contains(run.err, std::strerror(ENOENT)) ||
                             Contains(run.err, "そのようなファイルやディレクトリはありません") ||
                             Contains(run.err, ".tmp"))
                    << run.err;
            }
        }
        EXPECT_GT(refused, 0) << "no limit was tight enough";
    }
#endif
}

// The archiver with no descriptor left to open it: its file and the reason, not the input's.
// And a folder where nothing can be made: the path given, never a hidden temporary name.
TEST_F(CliEndToEnd, FailuresNameTheFileTheyConcern) {
    const std::string input = Input(BytesOf("a few bytes to pack"), "notes.txt");
    const std::string withFourDescriptors =
        "for fd in 3 4 5 6 7 8 9; do eval \"exec $fd>&-\"; done; "
        "exec /usr/bin/prlimit --nofile=4 \"$0\" \"$@\"";
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* program;
        int exitCode;
        std::string says;
    } cases[] = {
        // Only the three standard descriptors open, and room for one more.
        {"packing with four descriptors",
         {"-c", withFourDescriptors, VANTREL_CLI_PATH, "--lha", input, "-o", folder / "n.bmp"},
         "/bin/sh",
         3,
         "\nvantrel-cli: unlha32.so: "},
        {"a packed set with four descriptors",
         {"-c", withFourDescriptors, VANTREL_CLI_PATH, "--split", "--lha", input, "-o",
          folder / "m.bmp"},
         "/bin/sh",
         3,
         "\nvantrel-cli: unlha32.so: "},
        {"a symbol into /proc",
         {input, "-o", "/proc/x.png"},
         VANTREL_CLI_PATH,
         3,
         "\nvantrel-cli: /proc/x.png: "},
        {"a set into /proc",
         {"--split", input, "-o", "/proc/x.png"},
         VANTREL_CLI_PATH,
         3,
         "\nvantrel-cli: /proc/x.png: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
        if (std::string(c.program) == "/bin/sh") {
            continue;  // the sanitizers' runtime needs descriptors of its own
        }
#endif
        const CliRun run = RunCli(c.args, folder, {}, c.program);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(Contains(run.err, c.says)) << run.err;
        EXPECT_FALSE(Contains(run.err, input + ":")) << run.err;
        EXPECT_FALSE(Contains(run.err, ".tmp")) << run.err;
    }
}

TEST_F(CliEndToEnd, AWriteFailingMidwayKeepsTheEarlierOutput) {
    const std::string input = Input(SeededBytes(2900, 10));
    const std::string output = folder / "earlier.bmp";
    WriteBytes(output, BytesOf("the symbol from yesterday"));
    // Version 40 at 20 pixels is a 1.7 MB file; the limit cuts it at 300 KB.
    CliLimits limits;
    limits.fileSize = 300 * 1024;
    const CliRun run = RunCli({input, "-v", "40", "-s", "20", "-o", output}, folder, limits);
    EXPECT_EQ(run.exitCode, 3);
    // The second line names the file and the system's reason.
    EXPECT_EQ(run.err, "ファイル保存に失敗しました\nvantrel-cli: " + output + ": " +
                           SystemReason(EFBIG) + "\n");
    EXPECT_EQ(ReadBytes(output), BytesOf("the symbol from yesterday"));
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"earlier.bmp", "input.bin"}));

    // The same command without the limit replaces the file.
    ASSERT_EQ(RunCli({input, "-v", "40", "-s", "20", "-o", output}, folder).exitCode, 0);
    EXPECT_EQ(ReadBytes(output).size(), 1716862u);
}

TEST_F(CliEndToEnd, BadOptionsPrintUsageAndTouchNoFile) {
    const std::string input = Input(BytesOf("abc"));
    const std::vector<std::vector<std::string>> cases = {
        {input, "-l", "X"},
        {input, "-v", "41"},
        {input, "-v", "0"},
        {input, "-s", "0"},
        {input, "-s", "21"},
        {input, "--mask", "8"},
        {input, input, "-o", "x.bmp"},  // several inputs, and -o no folder
        {},
        {"-l"},
        {input, "--outptu", "x.bmp"},
        {input, "-o"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun run = RunCli(args, folder);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Contains(run.err, "使い方: vantrel-cli")) << run.err;
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"input.bin"});
    }
}

TEST_F(CliEndToEnd, HelpVersionAndPacking) {
    const CliRun version = RunCli({"-V"}, folder);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("vantrel-cli " VANTREL_PROJECT_VERSION " - ", 0), 0u)
        << version.out;

    const CliRun help = RunCli({"-h"}, folder);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Contains(help.out, "使い方: vantrel-cli"));
    EXPECT_TRUE(Contains(help.out, "--verify"));

    // Packing needs the archiver module: without it status 4 and no file;
    // with it the symbol holds an LZH archive, checked by --verify.
    const std::string input = Input(std::vector<std::uint8_t>(2000, 'a'));
    const CliRun packed = RunCli({"--lha", "--verify", "-o", folder / "packed.bmp", input}, folder);
    if (packed.exitCode == 4) {
        EXPECT_EQ(packed.err, "Unlha32.dllが認識できません\n");
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"input.bin"});
    } else {
        ASSERT_EQ(packed.exitCode, 0) << packed.err;
        bool found = false;
        const std::vector<std::uint8_t> archive =
            DecodeWithZxing(folder / "packed.bmp", folder, found);
        ASSERT_GT(archive.size(), 7u);
        EXPECT_EQ(std::string(archive.begin() + 2, archive.begin() + 5), "-lh");
        // lhasa, an independent extractor, gets the user's file back from it.
        WriteBytes(folder / "decoded.lzh", archive);
        const std::string extract =
            "lhasa pq '" + folder / "decoded.lzh" + "' > '" + folder / "extracted" + "'";
        ASSERT_EQ(std::system(extract.c_str()), 0);
        EXPECT_EQ(ReadBytes(folder / "extracted"), ReadBytes(input));
        std::filesystem::remove(folder / "decoded.lzh");
        std::filesystem::remove(folder / "extracted");
        EXPECT_EQ(folder.Entries(), (std::set<std::string>{"input.bin", "packed.bmp"}));
    }
}

// The reader behind --verify is a module beside the program. A copy of the
// program without it still writes symbols, and with --verify says that it
// could not check the one it wrote, which stays for the user.
TEST_F(CliEndToEnd, WithoutTheRestoreModuleOnlyVerifyingFails) {
    const std::string program = folder / "vantrel-cli";
    std::filesystem::copy_file(VANTREL_CLI_PATH, program);
    LinkCatalogsBeside(folder.path);
    const std::string input = Input(BytesOf("checked later"));

    const CliRun plain = RunCli({"-o", folder / "plain.bmp", input}, folder, {}, program);
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    bool found = false;
    EXPECT_EQ(DecodeWithZxing(folder / "plain.bmp", folder, found), BytesOf("checked later"));

    const CliRun verified =
        RunCli({"--verify", "-o", folder / "verified.bmp", input}, folder, {}, program);
    EXPECT_EQ(verified.exitCode, 69);
    EXPECT_EQ(verified.err, "検証できません: 復元モジュール vantrel_restore.so を読み込めません: " +
                                SystemReason(ENOENT) + "\n");
    EXPECT_EQ(ReadBytes(folder / "verified.bmp"), ReadBytes(folder / "plain.bmp"));

    // A module that is there but cannot be loaded: the loader's reason follows.
    WriteBytes(folder / "vantrel_restore.so", BytesOf("not a shared object"));
    WriteBytes(folder / "vantrel_sheet.so", BytesOf("not a shared object"));
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } broken[] = {
        {{"--verify", "-o", folder / "again.bmp", input}, 69},
        {{"-d", "-o", folder / "back.bin", folder / "plain.bmp"}, 69},
        {{"--split", "--sheet", folder / "s.pdf", "-o", folder / "m.bmp", input}, 69},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.args.front());
        const CliRun run = RunCli(c.args, folder, {}, program);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // The loader's own reason, in the user's language, after the module's name.
        EXPECT_TRUE(Contains(run.err, ".so を読み込めません: " + folder.path + "/vantrel_"))
            << run.err;
    }
}

}  // namespace
