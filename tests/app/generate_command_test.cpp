// The generate command from loading to writing: every outcome, the record it
// leaves, and the temporary archive it must always delete.
#include "generate_command.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "file_test_support.h"
#include "load_input_file.h"

namespace {

// A stand-in archiver: "packs" by copying the input, with a header so the
// archive's bytes differ from the input's, into <the folder it is given>/<n>.lzh.
struct FakeArchiver {
    // The hook is a static function with no object behind it, so a test steers it through these
    // statics. They outlive a test: SetUp puts back the first two, while lastArchive keeps its
    // value until the next Pack that succeeds.
    static inline GenerateStatus result = GenerateStatus::Ok;
    static inline bool makeFile = true;
    static inline std::string lastArchive;

    // Stands where the real archiver is called. A failure records a cause with an empty path and
    // leaves archivePath as it was; a success names the archive inside the folder the command
    // chose.
    static GenerateStatus Pack(const std::string& inputPath, const std::string& folder,
                               std::string& archivePath, FailureCause& cause) {
        if (result != GenerateStatus::Ok) {
            cause.RecordText({}, "the archiver failed");
            return result;
        }
        archivePath = folder + "/1700000000.lzh";
        lastArchive = archivePath;
        // With makeFile off, Pack still returns Ok and a path, but no file is there, so the
        // command meets the problem when it loads the archive.
        if (makeFile) {
            // Five bytes go before the input, so an input of 200 bytes gives an archive of 205 and
            // a test can tell which of the two was measured or encoded.
            std::vector<std::uint8_t> bytes = BytesOf("-lh0-");
            const std::vector<std::uint8_t> input = ReadBytes(inputPath);
            bytes.insert(bytes.end(), input.begin(), input.end());
            WriteBytes(archivePath, bytes);
        }
        return GenerateStatus::Ok;
    }
};

// Gives each test its own settings, hooks and temporary folder. The input and the output share
// that folder, so a listing of it shows any file a run leaves behind.
class AppGenerateCommand : public testing::Test {
  protected:
    // Level 1 takes up to 2331 bytes; tests that need other limits set the level themselves. The
    // fake archiver is in place for every test using these hooks, but matters just where a run
    // asks for packing.
    void SetUp() override {
        FakeArchiver::result = GenerateStatus::Ok;
        FakeArchiver::makeFile = true;
        settings.level = 1;
        settings.version = 1;
        settings.moduleSize = 2;
        settings.outputPath = folder / "out.bmp";
        hooks.packInput = FakeArchiver::Pack;
    }

    std::string Input(const std::vector<std::uint8_t>& bytes, const char* name = "input.bin") {
        WriteBytes(folder / name, bytes);
        return folder / name;
    }

    // Called after runs that succeed and runs that fail. A length left above zero would make the
    // next command on the same settings stop without a message, as the held-input test shows.
    void ExpectNothingHeld() const {
        EXPECT_EQ(settings.inputData, nullptr);
        EXPECT_EQ(settings.inputLength, 0u);
    }

    GenerateSettings settings;
    GenerateHooks hooks;
    TempFolder folder;
};

TEST_F(AppGenerateCommand, WritesTheSymbolAndReportsTheVersionUsed) {
    // 100 bytes at level L need version 5; version 1 was asked for.
    const std::string input = Input(SeededBytes(100, 1));
    settings.level = 0;
    std::vector<std::uint8_t> encoded;
    // Room for the largest input is reserved before the run, so filling the vector up to that size
    // does not reallocate.
    encoded.reserve(largestSymbolInput);
    hooks.encodedBytes = &encoded;

    const GenerateOutcome outcome = RunGenerateCommand(settings, input, false, hooks);
    EXPECT_EQ(outcome.status, ExitStatus::Ok);
    EXPECT_TRUE(outcome.showMessage);
    EXPECT_TRUE(outcome.sizeShown);
    EXPECT_EQ(outcome.sizeText, "100 byte");
    EXPECT_EQ(outcome.inputSize, 100u);
    // The version is both request and result: the run replaces the 1 from SetUp with the 5 it
    // used, and the closing message is built from that.
    EXPECT_EQ(settings.version, 5);
    EXPECT_EQ(ClosingMessage(ClosingStatusOf(outcome.status), settings.version),
              "ＱＲコードを 5 型で生成しました");
    EXPECT_EQ(encoded, ReadBytes(input));
    ExpectNothingHeld();

    const std::vector<std::uint8_t> bmp = ReadBytes(settings.outputPath);
    // The 62 bytes are the BMP headers, 14 and 40, and a two-colour palette of 8. A row of 90
    // one-bit pixels needs 12 bytes, both to hold the bits and to end on a multiple of 4, so the
    // file has 1142 bytes.
    ASSERT_EQ(bmp.size(), 62u + 12 * 90);  // 37 + 8 modules of 2 pixels: 90 pixels, 12-byte rows
    // Byte 18 is the low byte of the width in the BMP header, enough for a value under 256.
    EXPECT_EQ(bmp[18], 90);

    // The next command starts clean and never reuses the earlier buffer.
    std::filesystem::remove(input);
    const GenerateOutcome again = RunGenerateCommand(settings, input, false, hooks);
    EXPECT_EQ(again.status, ExitStatus::InputUnreadable);
    EXPECT_EQ(again.sizeText, "サイズが取得できません");
    ExpectNothingHeld();
}

TEST_F(AppGenerateCommand, EveryFailureHasItsStatusSizeTextAndWritesNoFile) {
    // Opening a FIFO for reading normally waits for a writer, and there is none here. The command
    // has to turn it down without such a wait, or the test would hang.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(folder / "dir");
    // The table's initializers run in order and write the input files before the loop starts,
    // which is why a later row can name "abc" again without creating it. The sizes sit past the
    // limits: 1274 is one more than level H holds, and 3000 exceeds the 2953 of level L.
    const struct {
        const char* what;
        std::string input;
        int level;
        std::string output;
        ExitStatus status;
        const char* sizeText;
    } cases[] = {
        {"missing input", folder / "nothing", 1, "", ExitStatus::InputUnreadable,
         "サイズが取得できません"},
        {"empty input", Input({}, "empty"), 1, "", ExitStatus::InputUnreadable,
         "サイズが取得できません"},
        {"a directory", folder / "dir", 1, "", ExitStatus::InputUnreadable,
         "サイズが取得できません"},
        {"a FIFO", folder / "fifo", 1, "", ExitStatus::InputUnreadable, "サイズが取得できません"},
        {"too large for level H", Input(SeededBytes(1274, 2), "h.bin"), 3, "",
         ExitStatus::CapacityExceeded, "1274 byte"},
        {"too large for any level", Input(SeededBytes(3000, 3), "big.bin"), 0, "",
         ExitStatus::CapacityExceeded, "3000 byte"},
        {"output in a missing folder", Input(BytesOf("abc"), "abc"), 1, folder / "no/out.bmp",
         ExitStatus::SaveFailed, "3 byte"},
        {"output is a directory", folder / "abc", 1, folder / "dir", ExitStatus::SaveFailed,
         "3 byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, with the inputs already present, so the comparison after the
        // run catches an output as well as a leftover temporary file.
        const std::set<std::string> before = folder.Entries();
        settings.level = c.level;
        settings.version = 3;
        settings.outputPath = c.output.empty() ? folder / "out.bmp" : c.output;
        const GenerateOutcome outcome = RunGenerateCommand(settings, c.input, false, hooks);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_TRUE(outcome.showMessage);
        EXPECT_TRUE(outcome.sizeShown);
        EXPECT_EQ(outcome.sizeText, c.sizeText);
        // A save fails after encoding, when the version may already have been replaced. The other
        // failures come earlier and must leave the requested 3.
        if (c.status != ExitStatus::SaveFailed) {
            EXPECT_EQ(settings.version, 3) << "no symbol encoded";
        }
        EXPECT_EQ(folder.Entries(), before);
        ExpectNothingHeld();
    }
}

TEST_F(AppGenerateCommand, AWriteFailingMidwayKeepsTheEarlierOutput) {
    const std::string input = Input(SeededBytes(2000, 4));
    // An output exists before the probe run as well as before the failing one, so both runs start
    // from the same state and an index found in the first fits the second.
    WriteBytes(settings.outputPath, BytesOf("earlier symbol"));
    settings.moduleSize = 20;  // large enough for several writes
    // Find the second write of a good run, then fail exactly there.
    FaultyFileOps probe;
    hooks.fileOps = &probe;
    ASSERT_EQ(RunGenerateCommand(settings, input, false, hooks).status, ExitStatus::Ok);
    int writes = 0;
    int secondWrite = -1;
    // The index counts operations of every kind, not just writes, because failAt is given in the
    // same count. A log of "open", "write", "write" would yield 2.
    for (std::size_t i = 0; i < probe.log.size() && secondWrite < 0; ++i) {
        if (probe.log[i] == "write" && ++writes == 2) {
            secondWrite = static_cast<int>(i);
        }
    }
    // The value stays -1 when the run made fewer than two writes, and a second write can't be at
    // index 0. Either would leave nothing midway to fail.
    ASSERT_GT(secondWrite, 0);
    // The probe run succeeded and replaced the output, so the earlier content is put back before
    // the run that fails.
    WriteBytes(settings.outputPath, BytesOf("earlier symbol"));

    FaultyFileOps full;
    full.failAt = secondWrite;
    full.failErrno = ENOSPC;
    hooks.fileOps = &full;
    const GenerateOutcome outcome = RunGenerateCommand(settings, input, false, hooks);
    EXPECT_EQ(outcome.status, ExitStatus::SaveFailed);
    EXPECT_EQ(ReadBytes(settings.outputPath), BytesOf("earlier symbol"));
    // Two entries and no third: the partly written data is gone too, not just kept out of the
    // output.
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"input.bin", "out.bmp"}));
    ExpectNothingHeld();
}

TEST_F(AppGenerateCommand, AHeldInputStopsTheCommandSilentlyOnce) {
    const std::string input = Input(BytesOf("abc"));
    // A length without data is enough to count as held input. The run refuses, shows neither
    // message nor size, and resets the length to 0, so the same call goes through the second time.
    settings.inputLength = 3;
    const GenerateOutcome outcome = RunGenerateCommand(settings, input, false, hooks);
    EXPECT_FALSE(outcome.showMessage);
    EXPECT_FALSE(outcome.sizeShown);
    EXPECT_EQ(settings.inputLength, 0u);
    EXPECT_FALSE(std::filesystem::exists(settings.outputPath));

    EXPECT_EQ(RunGenerateCommand(settings, input, false, hooks).status, ExitStatus::Ok);
}

// The archive must go on each way out: after a good save, after a refusal for size (3000 + 5 bytes
// against 2953) and after a failed save.
TEST_F(AppGenerateCommand, PackingEncodesTheArchiveAndAlwaysDeletesIt) {
    const struct {
        const char* what;
        std::size_t inputBytes;
        std::string output;
        ExitStatus status;
    } cases[] = {
        {"written", 200, "", ExitStatus::Ok},
        {"archive too large", 3000, "", ExitStatus::CapacityExceeded},
        {"save fails", 200, folder / "no/out.bmp", ExitStatus::SaveFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string input = Input(SeededBytes(c.inputBytes, 6));
        settings.level = 0;
        settings.outputPath = c.output.empty() ? folder / "out.bmp" : c.output;
        std::vector<std::uint8_t> encoded;
        encoded.reserve(largestSymbolInput);
        hooks.encodedBytes = &encoded;

        const GenerateOutcome outcome = RunGenerateCommand(settings, input, true, hooks);
        EXPECT_EQ(outcome.status, c.status);
        // The size reported is that of what was to be encoded, 205 for an input of 200, also when
        // the run fails later.
        EXPECT_EQ(outcome.inputSize, c.inputBytes + 5) << "the archive's size";
        // The command doesn't hand the archive's path back, so the fake's own record of it is
        // used.
        EXPECT_FALSE(std::filesystem::exists(FakeArchiver::lastArchive));
        EXPECT_TRUE(std::filesystem::exists(input)) << "the user's file stays";
        if (c.status == ExitStatus::Ok) {
            // Rebuilt the way Pack builds it, the five-byte mark and then the input, to show that
            // the symbol holds the archive and not the file itself.
            std::vector<std::uint8_t> archive = BytesOf("-lh0-");
            const std::vector<std::uint8_t> bytes = ReadBytes(input);
            archive.insert(archive.end(), bytes.begin(), bytes.end());
            EXPECT_EQ(encoded, archive);
        }
        ExpectNothingHeld();
        // Clears the way for the next case; removing a file that isn't there just returns false.
        std::filesystem::remove(folder / "out.bmp");
    }
}

TEST_F(AppGenerateCommand, AnArchiverThatFailsOrMakesNoArchive) {
    const std::string input = Input(BytesOf("abc"));
    // First the archiver itself fails: its status is passed on, and no size is shown because
    // nothing was loaded.
    FakeArchiver::result = GenerateStatus::ArchiverUnavailable;
    GenerateOutcome outcome = RunGenerateCommand(settings, input, true, hooks);
    EXPECT_EQ(outcome.status, ExitStatus::ArchiverUnavailable);
    EXPECT_FALSE(outcome.sizeShown) << "the size text stays as it was";

    FakeArchiver::result = GenerateStatus::Ok;
    // Now it reports success without a file. The missing archive counts as an unreadable input,
    // and this time the size text is replaced by the failure text.
    FakeArchiver::makeFile = false;
    outcome = RunGenerateCommand(settings, input, true, hooks);
    EXPECT_EQ(outcome.status, ExitStatus::InputUnreadable);
    EXPECT_TRUE(outcome.sizeShown);
    EXPECT_EQ(outcome.sizeText, "サイズが取得できません");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"input.bin"});
    ExpectNothingHeld();
}

// The real archiver module when it is built beside the tests, else its absence.
TEST_F(AppGenerateCommand, PackingWithTheArchiverModuleLeavesNoArchiveBehind) {
    // At level 1 these 1500 bytes would fit unpacked as well, so success alone proves nothing
    // about packing; the checks on the encoded bytes do.
    const std::string input = Input(std::vector<std::uint8_t>(1500, 'z'));
    std::vector<std::uint8_t> encoded;
    encoded.reserve(largestSymbolInput);
    // Fresh hooks rather than the fixture's, whose packInput is the fake.
    GenerateHooks real;
    real.encodedBytes = &encoded;
    const GenerateOutcome outcome = RunGenerateCommand(settings, input, true, real);
    // Both results are accepted, since the module may not be there. Without it the run must end
    // with its own message and write no output.
    if (outcome.status == ExitStatus::ArchiverUnavailable) {
        EXPECT_EQ(ClosingMessage(ClosingStatusOf(outcome.status), 0),
                  "Unlha32.dllが認識できません");
        EXPECT_FALSE(outcome.sizeShown);
    } else {
        ASSERT_EQ(outcome.status, ExitStatus::Ok);
        EXPECT_EQ(outcome.inputSize, encoded.size()) << "the size is the archive's";
        EXPECT_EQ(outcome.sizeText, std::to_string(encoded.size()) + " byte");
        // Guards the iterators below, which reach to offset 5. In an LZH header the method id,
        // such as "-lh5-", starts at offset 2.
        ASSERT_GT(encoded.size(), 7u);
        EXPECT_EQ(std::string(encoded.begin() + 2, encoded.begin() + 5), "-lh");
        EXPECT_LT(encoded.size(), 1500u) << "1500 equal bytes pack small";
    }
    std::set<std::string> expected{"input.bin"};
    if (outcome.status == ExitStatus::Ok) {
        expected.insert("out.bmp");
    }
    EXPECT_EQ(folder.Entries(), expected) << "no temporary .lzh remains";
    ExpectNothingHeld();
}

}  // namespace

namespace {

// Every failure carries its cause for the second line (the command-line tool)
// or the message box (the dialog): the path and the system's reason, or the
// reason in words; an output that is the input is refused before anything is
// written, packed or not.
TEST(AppGenerateCommandCause, EachFailureNamesItsPathAndReason) {
    TempFolder folder;
    const std::string input = folder / "notes.txt";
    WriteBytes(input, BytesOf("the user's notes"));
    WriteBytes(folder / "empty", {});
    // The link's target is relative and resolves inside the folder, so alias.bmp is the input
    // under another name. Comparing the two paths as text would not reveal it.
    ASSERT_EQ(symlink("notes.txt", (folder / "alias.bmp").c_str()), 0);
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    // A cause carries either a system error with an empty text or error 0 with a text. The path is
    // the one at fault, which need not be the one given: for a missing output folder it is the
    // folder.
    const struct {
        const char* what;
        std::string input;
        std::string output;
        bool packed;
        ExitStatus status;
        std::string path;
        int error;
        std::string text;
    } cases[] = {
        {"missing input", folder / "none", folder / "out.bmp", false, ExitStatus::InputUnreadable,
         folder / "none", ENOENT, ""},
        {"a folder as input", folder.path, folder / "out.bmp", false, ExitStatus::InputUnreadable,
         folder.path, EISDIR, ""},
        {"empty input", folder / "empty", folder / "out.bmp", false, ExitStatus::InputUnreadable,
         folder / "empty", 0, emptyInputText},
        // The dialog's input is a regular file: a pipe or a device is not read, nor waited on.
        {"a FIFO as input", folder / "fifo", folder / "out.bmp", false, ExitStatus::InputUnreadable,
         folder / "fifo", 0, notARegularFileText},
        {"a device as input", "/dev/zero", folder / "out.bmp", true, ExitStatus::InputUnreadable,
         "/dev/zero", 0, notARegularFileText},
        {"a path \"-\" is a file, not the standard input", "-", folder / "out.bmp", false,
         ExitStatus::InputUnreadable, "-", ENOENT, ""},
        {"empty input, packed", folder / "empty", folder / "out.bmp", true,
         ExitStatus::InputUnreadable, folder / "empty", 0, emptyInputText},
        {"output in a missing folder", input, folder / "no/out.bmp", false, ExitStatus::SaveFailed,
         folder / "no", ENOENT, ""},
        {"the input as the output", input, input, false, ExitStatus::SaveFailed, input, 0,
         outputIsInputText},
        {"the input as the output, packed", input, input, true, ExitStatus::SaveFailed, input, 0,
         outputIsInputText},
        {"a link to the input as the output", input, folder / "alias.bmp", false,
         ExitStatus::SaveFailed, folder / "alias.bmp", 0, outputIsInputText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New settings for each case, so nothing held or changed by one run reaches the next.
        GenerateSettings settings;
        settings.outputPath = c.output;
        // No hooks are passed, so the packed cases use the default archiver. They still expect the
        // user's own path in the cause, not that of a temporary archive.
        const GenerateOutcome outcome = RunGenerateCommand(settings, c.input, c.packed);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.cause.path, c.path);
        EXPECT_EQ(outcome.cause.error, c.error);
        EXPECT_EQ(outcome.cause.text, c.text);
        // Read again after every case; it matters most where the output is the input or a link to
        // it, since a save there would overwrite the notes.
        EXPECT_EQ(ReadBytes(input), BytesOf("the user's notes"));
    }
}

}  // namespace
