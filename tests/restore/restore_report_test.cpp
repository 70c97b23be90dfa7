// What --info and --json tell of images as a script or a person meets them: a
// printed sheet's page scanned at 300 dpi, a set restored, a failure. The JSON
// is read back with Python's own parser, which shares nothing with the writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archiver_test_support.h"
#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;
using archiver_test::ShellQuote;

// Every leaf of the JSON document as "path=value" lines (Python's json.dumps for the value),
// or "invalid" when Python cannot parse it.
std::string Leaves(const std::string& json, const TempFolder& folder) {
    // The helper files lie in the test's folder and are removed again below, so a Tree comparison
    // around a call still holds.
    WriteBytes(folder / ".json", BytesOf(json));
    // walk builds the path on the way down, so {"files":[{"size":5}]} gives ".files[0].size", and
    // p[1:] drops the leading dot. Strings keep their JSON quotes and null prints as null, which
    // the expected lines have to match. ensure_ascii=False leaves Japanese text readable instead
    // of escaped. An empty list or object prints no line.
    const std::string script =
        "import json,sys\n"
        "def walk(x,p):\n"
        "  if isinstance(x,dict):\n"
        "    [walk(v,p+'.'+k) for k,v in x.items()]\n"
        "  elif isinstance(x,list):\n"
        "    [walk(v,p+'['+str(i)+']') for i,v in enumerate(x)]\n"
        "  else: print(p[1:]+'='+json.dumps(x,ensure_ascii=False))\n"
        "try: d=json.load(open(sys.argv[1]))\n"
        "except Exception: print('invalid'); sys.exit()\n"
        "walk(d,'')\n";
    WriteBytes(folder / ".leaves.py", BytesOf(script));
    // The exit status is not needed: if the script cannot run, the output is empty and the
    // callers' searches fail.
    Shell("/usr/bin/python3 " + ShellQuote(folder / ".leaves.py") + " " +
          ShellQuote(folder / ".json") + " > " + ShellQuote(folder / ".leaves"));
    const std::vector<std::uint8_t> out = ReadBytes(folder / ".leaves");
    fs::remove(folder / ".json");
    fs::remove(folder / ".leaves.py");
    fs::remove(folder / ".leaves");
    return {out.begin(), out.end()};
}

bool Has(const std::string& text, const std::string& line) {
    // The newline ends the value, so "position=1" is not found in "position=12".
    return text.find(line + "\n") != std::string::npos;
}

std::string Words(std::size_t count) {
    const char* words[] = {"alpha", "sheet", "paper", "symbol", "restore", "folder", "time"};
    std::string text;
    unsigned seed = 5;
    for (std::size_t i = 0; i < count; ++i) {
        // A fixed seed and unsigned arithmetic, which wraps without undefined behaviour, give the
        // same text on every run. The first step gives 1222621274; shifted by 16 that is 18655,
        // and modulo 7 it is 0, so the text starts with "alpha". The shift skips the low bits,
        // which repeat quickly in such a generator.
        seed = seed * 1103515245u + 12345u;
        text += std::string(words[(seed >> 16) % 7]) + (i % 12 == 11 ? "\n" : " ");
    }
    return text;
}

TEST(RestoreReport, InfoOfAPrintedSheetPageTellsTheSetAndTheFileAndWritesNothing) {
    TempFolder folder;
    const std::string input = folder / "notes.txt";
    // Long enough that even packed it takes two symbols, the total expected below.
    const std::string text = Words(6000);
    WriteBytes(input, BytesOf(text));
    const std::time_t stamp = 1767290647;  // an odd second
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
    ASSERT_EQ(
        RunCli({"--split", "--lha", "-l", "M", "--sheet", folder / "notes.pdf", input}, folder)
            .exitCode,
        0);
    // pdftoppm adds the page number to the prefix, which gives page-1.png.
    ASSERT_EQ(Shell("pdftoppm -r 300 -png " + ShellQuote(folder / "notes.pdf") + " " +
                    ShellQuote(folder / "page")),
              0);
    // With the input gone, a notes.txt in the final Tree could only come from a run that wrote it.
    fs::remove(input);
    const auto before = Tree(folder.path);
    const std::string page = folder / "page-1.png";

    const CliRun json = RunCli({"--info", "--json", page}, folder);
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.err, "");
    const std::string leaves = Leaves(json.out, folder);
    // A braced list in a range-for needs elements of one type, so the plain literals are wrapped
    // in std::string to match the concatenated ones. The file's path is where a restore would put
    // it: the member's name in the image's folder. modifiedUtc is the stamp 1767290647 written
    // out, the odd second kept.
    for (const std::string& line : {
             std::string("mode=\"info\""),
             std::string("status=0"),
             "images[0].image=\"" + page + "\"",
             std::string("images[0].symbols[0].position=1"),
             std::string("images[0].symbols[0].total=2"),
             std::string("images[0].symbols[1].position=2"),
             std::string("images[0].symbols[0].level=\"M\""),
             "files[0].file=\"" + input + "\"",
             std::string("files[0].written=false"),
             std::string("files[0].payload=\"lzh\""),
             std::string("files[0].member=\"notes.txt\""),
             "files[0].size=" + std::to_string(text.size()),
             "files[0].modified=" + std::to_string(stamp),
             std::string("files[0].modifiedUtc=\"2026-01-01T18:04:07Z\""),
         }) {
        EXPECT_TRUE(Has(leaves, line)) << line << "\n" << leaves;
    }
    // The sheet's recovery symbols are told apart from the members.
    EXPECT_NE(leaves.find("].kind=\"recovery\"\n"), std::string::npos) << leaves;
    EXPECT_TRUE(Has(leaves, "images[0].symbols[0].kind=\"data\"")) << leaves;
    // Both symbols of one version, the one the set was written at, and its parity.
    const std::size_t version = leaves.find("images[0].symbols[0].version=");
    ASSERT_NE(version, std::string::npos);
    // 29 is the length of "images[0].symbols[0].version=", so this cuts out just the number, up to
    // the end of its line. Changing the searched text means changing 29 too.
    const std::string versionLine =
        leaves.substr(version + 29, leaves.find('\n', version) - version - 29);
    EXPECT_TRUE(Has(leaves, "images[0].symbols[1].version=" + versionLine)) << leaves;
    EXPECT_GE(std::stoi(versionLine), 30);

    const CliRun dryRun = RunCli({"-d", "--dry-run", "--json", page}, folder);
    // A dry run gives the same bytes as --info, so its mode reads "info" as well.
    EXPECT_EQ(dryRun.out, json.out);
    const CliRun shown = RunCli({"--info", page}, folder);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("連結 1 / 2、パリティ "), std::string::npos) << shown.out;
    // The number taken from the JSON must also appear in the text meant for people, which ties the
    // two reports together.
    EXPECT_NE(shown.out.find(versionLine + " 型 レベル M"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("LZH 書庫の notes.txt、" + std::to_string(text.size()) + " byte"),
              std::string::npos)
        << shown.out;
    // Covers all three runs above: neither --info nor --dry-run may leave a file.
    EXPECT_EQ(Tree(folder.path), before);
}

TEST(RestoreReport, JsonIsTheOnlyOutputOfARestoreAndNamesEveryFailure) {
    TempFolder folder;
    // 5000 bytes are more than one symbol can hold, so --split makes a set, here of two images.
    WriteBytes(folder / "data.bin", SeededBytes(5000, 4));
    ASSERT_EQ(RunCli({"--split", folder / "data.bin"}, folder).exitCode, 0);
    // Frees the name for the restore and keeps the original to compare with.
    fs::rename(folder / "data.bin", folder / "data.orig");
    // The second image comes first on purpose: the bytes have to be joined by each symbol's
    // position in the set, not by the order of the arguments.
    const std::vector<std::string> set = {folder / "data.bin_QRCODE-02.bmp",
                                          folder / "data.bin_QRCODE-01.bmp"};

    const CliRun restored = RunCli({"-d", "--json", set[0], set[1]}, folder);
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(ReadBytes(folder / "data.bin"), ReadBytes(folder / "data.orig"));
    const std::string leaves = Leaves(restored.out, folder);
    // The data was not packed, so there is no member name and no time: both are null, not left
    // out. The images are listed in the order given, so images[0] holds position 2.
    for (const std::string& line : {
             std::string("mode=\"restore\""),
             std::string("status=0"),
             "files[0].file=\"" + (folder / "data.bin") + "\"",
             std::string("files[0].written=true"),
             std::string("files[0].payload=\"bytes\""),
             std::string("files[0].member=null"),
             std::string("files[0].size=5000"),
             std::string("files[0].modified=null"),
             "files[0].images[0]=\"" + set[0] + "\"",
             "files[0].images[1]=\"" + set[1] + "\"",
             std::string("images[0].symbols[0].position=2"),
             std::string("images[1].symbols[0].position=1"),
         }) {
        EXPECT_TRUE(Has(leaves, line)) << line << "\n" << leaves;
    }

    // A failure: still one object, with the status and the problem, and the message on
    // standard error as without --json.
    const std::string missing = folder / "missing.png";
    const CliRun failed = RunCli({"-d", "--json", missing}, folder);
    EXPECT_EQ(failed.exitCode, 1);
    // The whole of standard error is compared, so --json may neither add to the message nor drop
    // it.
    EXPECT_EQ(failed.err,
              "vantrel-cli: " + missing + ": 画像を読めません: " + SystemReason(ENOENT) + "\n");
    const std::string failure = Leaves(failed.out, folder);
    EXPECT_TRUE(Has(failure, "status=1")) << failure;
    EXPECT_TRUE(Has(failure, "images[0].status=1")) << failure;
    EXPECT_TRUE(Has(failure, "problems[0].path=\"" + missing + "\"")) << failure;
    // The path is a field of its own, so the message here lacks the path that precedes it on
    // standard error.
    EXPECT_TRUE(
        Has(failure, "problems[0].message=\"画像を読めません: " + SystemReason(ENOENT) + "\""))
        << failure;

    // Options that cannot go together are refused before anything is read.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } refused[] = {
        {{"--info", "-o", folder / "x", set[0]}, "-o と --force は --info と一緒には使えません"},
        {{"--info", "--force", set[0]}, "-o と --force は --info と一緒には使えません"},
        {{"-d", "--json", "-o", "-", set[0]}, "--json は -o - と一緒には使えません"},
        {{"--json", "-o", "-", folder / "data.orig"}, "--json は -o - と一緒には使えません"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.says);
        const CliRun run = RunCli(c.args, folder);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Only the first row names x, but the check after every row shows that no refused run
        // created it.
        EXPECT_FALSE(fs::exists(folder / "x"));
    }
}

}  // namespace
