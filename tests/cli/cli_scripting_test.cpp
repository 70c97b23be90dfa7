// The tool in scripts: --json's one object per run (read back with jq),
// -q, several inputs in one run, and --text for words from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "file_test_support.h"

namespace {

// Runs vantrel-cli itself in a temporary folder and judges it as a script would, by exit status,
// the two output streams and the files left behind. Run starts the program inside that folder, so
// plain relative names work; Jq hands its JSON to the jq program, which must be installed, and
// symbols are read back with DecodeWithZxing. Within a test the order of steps matters, as later
// runs often use files that earlier ones wrote.
class CliScripting : public testing::Test {
  protected:
    CliRun Run(const std::vector<std::string>& args) {
        CliLimits limits;
        limits.currentFolder = folder.path;
        return RunCli(args, folder, limits);
    }

    // jq's answer to `filter` on `document`, its lines joined by spaces.
    std::string Jq(const std::string& document, const std::string& filter) {
        // Both helper files are overwritten by each call, and their dotted names keep them apart
        // from the files the tests check.
        WriteBytes(folder / ".document.json", BytesOf(document));
        // "2>&1" comes after the redirection to the file, so jq's own complaints land in the
        // answer as well and can be shown on failure.
        const int status =
            Shell("jq -r " + ShellQuoted(filter) + " " + ShellQuoted(folder / ".document.json") +
                  " > " + ShellQuoted(folder / ".answer") + " 2>&1");
        const std::vector<std::uint8_t> bytes = ReadBytes(folder / ".answer");
        std::string answer(bytes.begin(), bytes.end());
        // jq -r prints one line per result, so ".status, .mode" would give two lines; as spaces
        // they fit one expected string.
        for (char& c : answer) {
            c = c == '\n' ? ' ' : c;
        }
        // The last newline has become a space too: "1 1 null\n" ends up as "1 1 null".
        while (!answer.empty() && answer.back() == ' ') {
            answer.pop_back();
        }
        // The prefix keeps a failed call from matching an expected value and shows the reason in
        // the test's output.
        return status == 0 ? answer : "jq failed: " + answer;
    }

    // Inside single quotes the shell leaves everything alone but the quote itself, which has to
    // close the string, be escaped and open it again: it's becomes 'it'\''s'. The filters need
    // this for their pipes, brackets and double quotes.
    static std::string ShellQuoted(const std::string& text) {
        std::string quoted = "'";
        for (const char c : text) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    }

    // googletest builds a new fixture for each test, so no test sees another's files.
    TempFolder folder;
};

TEST_F(CliScripting, JsonOfAnEncodeAndASplitNamesEveryFileWritten) {
    WriteBytes(folder / "notes.txt", BytesOf("some notes"));
    const CliRun encode = Run({"--json", "-l", "M", "notes.txt"});
    ASSERT_EQ(encode.exitCode, 0) << encode.err;
    EXPECT_EQ(encode.err, "");
    EXPECT_EQ(std::count(encode.out.begin(), encode.out.end(), '\n'), 1) << "one line";
    // "some notes" is 10 bytes and isn't packed, so inputSize and encodedSize agree; version 1 at
    // level M has room for 14.
    EXPECT_EQ(Jq(encode.out,
                 ".mode, .status, (.files | length), .files[0].input, "
                 ".files[0].output, .files[0].type, .files[0].level, "
                 ".files[0].version, .files[0].symbols, .files[0].inputSize, "
                 ".files[0].encodedSize"),
              "encode 0 1 notes.txt notes.txt_QRCODE.bmp BMP M 1 1 10 10");
    EXPECT_EQ(Jq(encode.out, ".files[0].outputSize"),
              std::to_string(std::filesystem::file_size(folder / "notes.txt_QRCODE.bmp")));

    WriteBytes(folder / "big.bin", SeededBytes(7000, 3));
    const CliRun split = Run({"--json", "--split", "--recovery", "1", "-o", "backup", "big.bin"});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    // Two symbols hold at most 2 x 2953 = 5906 bytes, so 7000 need three. The symbols field counts
    // those alone, while files also lists the recovery symbol and so has 4 entries.
    EXPECT_EQ(Jq(split.out,
                 ".mode, .status, .symbols, .recovery, .inputSize, (.files | length), "
                 "([.files[].kind] | join(\",\")), ([.files[].path] | join(\",\"))"),
              "split 0 3 1 7000 4 symbol,symbol,symbol,recovery "
              "backup-01.bmp,backup-02.bmp,backup-03.bmp,backup-R1.bmp");
    EXPECT_EQ(Jq(split.out, "[.files[] | .size] | join(\",\")"),
              std::to_string(std::filesystem::file_size(folder / "backup-01.bmp")) + "," +
                  std::to_string(std::filesystem::file_size(folder / "backup-02.bmp")) + "," +
                  std::to_string(std::filesystem::file_size(folder / "backup-03.bmp")) + "," +
                  std::to_string(std::filesystem::file_size(folder / "backup-R1.bmp")));

    // A failure is one object too, with its status; the reason is on standard error.
    const CliRun failed = Run({"--json", "missing.txt"});
    EXPECT_EQ(failed.exitCode, 1);
    // jq prints null both for a JSON null and for a key that isn't there.
    EXPECT_EQ(Jq(failed.out, ".status, .files[0].status, .files[0].output"), "1 1 null");
    EXPECT_NE(failed.err.find("missing.txt"), std::string::npos) << failed.err;
}

TEST_F(CliScripting, SeveralInputsEachGetTheirSymbolAndTheWorstStatus) {
    WriteBytes(folder / "a.txt", BytesOf("first"));
    WriteBytes(folder / "b.txt", BytesOf("second"));
    WriteBytes(folder / "big.bin", SeededBytes(4000, 1));
    const CliRun run = Run({"a.txt", "big.bin", "missing.txt", "b.txt"});
    // The worst status is the highest number, not the first or last one. Both failing inputs stand
    // before b.txt, whose symbol proves that the run carries on after a failure.
    EXPECT_EQ(run.exitCode, 2) << "the worst of 0, 2, 1, 0";
    // Only successes reach standard output, each led by its input's name; the failures are looked
    // for on standard error.
    EXPECT_EQ(run.out,
              "a.txt: ＱＲコードを 1 型で生成しました\nb.txt: ＱＲコードを 1 型で生成しました\n");
    EXPECT_NE(run.err.find("big.bin"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("missing.txt"), std::string::npos) << run.err;
    bool found = false;
    EXPECT_EQ(DecodeWithZxing(folder / "a.txt_QRCODE.bmp", folder, found), BytesOf("first"));
    EXPECT_EQ(DecodeWithZxing(folder / "b.txt_QRCODE.bmp", folder, found), BytesOf("second"));
    EXPECT_FALSE(std::filesystem::exists(folder / "big.bin_QRCODE.bmp"));

    // -o names their folder; a file there is refused before anything is written.
    std::filesystem::create_directory(folder / "out");
    const CliRun intoFolder = Run({"-o", "out", "--type", "png", "a.txt", "b.txt"});
    EXPECT_EQ(intoFolder.exitCode, 0) << intoFolder.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "out/a.txt_QRCODE.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "out/b.txt_QRCODE.png"));
    // Two inputs can't share one image file, so this is a usage error (64) and not even the first
    // symbol is written.
    const CliRun intoFile = Run({"-o", "one.bmp", "a.txt", "b.txt"});
    EXPECT_EQ(intoFile.exitCode, 64);
    EXPECT_FALSE(std::filesystem::exists(folder / "one.bmp"));
}

TEST_F(CliScripting, QuietSaysNothingOnSuccessButStillTellsFailures) {
    WriteBytes(folder / "a.txt", BytesOf("first"));
    WriteBytes(folder / "big.bin", SeededBytes(7000, 2));
    // Spelling out the type of the first element settles the element type of the list, so the
    // second can be a bare brace list.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-q", "a.txt"}, {"--quiet", "--split", "big.bin"}}) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out + run.err, "");
    }
    // Shows that the silent split did its work: 7000 bytes take three symbols, and this is the
    // last.
    EXPECT_TRUE(std::filesystem::exists(folder / "big.bin_QRCODE-03.bmp"));
    // Restores from the symbol that the loop's first pass wrote, so it has to come after the loop.
    const CliRun restored = Run({"-q", "-d", "-o", "back.txt", "a.txt_QRCODE.bmp"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(restored.out + restored.err, "");
    EXPECT_EQ(ReadBytes(folder / "back.txt"), BytesOf("first"));
    const CliRun failed = Run({"-q", "missing.txt"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_NE(failed.err.find("missing.txt"), std::string::npos);
}

TEST_F(CliScripting, TextFromTheCommandLineIsEncodedAsAFilesBytes) {
    // The spaces, the double quotes and the ü, which is two bytes in UTF-8, would show any
    // splitting, unquoting or re-encoding on the way into the symbol.
    const std::string words = "Wi-Fi: S3cret \"pass\" ü";
    const CliRun run = Run({"--text", words, "-o", "wifi.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    bool found = false;
    EXPECT_EQ(DecodeWithZxing(folder / "wifi.png", folder, found), BytesOf(words));
    // Without -o it goes where standard input's symbol goes: standard output.
    const CliRun shown = Run({"--text=hello", "-t", "UTF8"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("▄"), std::string::npos);
    // Empty text ends with status 1, not with the 64 of a usage error.
    EXPECT_EQ(Run({"--text", "", "-o", "x.bmp"}).exitCode, 1);
    // Packed, the words become the member "text" (or the --name given).
    const CliRun packed = Run({"--text", words, "--lha", "--name", "wifi.txt", "-o", "wifi.bmp"});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    // No -o is given, so the restored file takes its name from the archive member, which --name
    // set to wifi.txt.
    const CliRun back = Run({"-d", "wifi.bmp"});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(ReadBytes(folder / "wifi.txt"), BytesOf(words));

    // Words given where a file is expected keep the file's message, and a hint names --text.
    const CliRun words2 = Run({"hello world"});
    EXPECT_EQ(words2.exitCode, 1);
    EXPECT_NE(words2.err.find("--text 'hello world'"), std::string::npos) << words2.err;
    const CliRun path = Run({"no/such/file.txt"});
    EXPECT_EQ(path.exitCode, 1);
    // Something that looks like a path gets the plain file error, without the hint.
    EXPECT_EQ(path.err.find("--text"), std::string::npos) << path.err;
}

}  // namespace
