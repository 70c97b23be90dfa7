// The tool's texts in the user's language: English under C and under a
// locale without a catalog, the program's Japanese under ja_JP, the system's
// reasons in the same language, and the exit status the same under all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "file_test_support.h"
#include "generate_settings.h"

namespace {

constexpr const char* locales[] = {"C", "en_US.UTF-8", "ja_JP.UTF-8"};

bool IsJapanese(const std::string& locale) {
    return locale.starts_with("ja_");
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

bool IsAscii(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

class CliLanguages : public testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(folder / "in.txt", BytesOf("hello"));
        WriteBytes(folder / "big.bin", SeededBytes(3000, 21));
        // A copy of the program without its archiver module beside it.
        std::filesystem::create_directory(folder / "alone");
        std::filesystem::copy_file(VANTREL_CLI_PATH, folder / "alone/vantrel-cli");
        LinkCatalogsBeside(folder / "alone");
    }

    CliRun RunUnder(const std::string& locale, const std::vector<std::string>& args,
                    const std::string& program = VANTREL_CLI_PATH) {
        CliLimits limits;
        limits.locale = locale;
        limits.currentFolder = folder.path;
        return RunCli(args, folder, limits, program);
    }

    TempFolder folder;
};

// Five failures, each under the three locales: the first line is the
// dialog's Japanese message under ja_JP and its English elsewhere, the second
// line names the path with the system's reason in the same language, and
// the exit status never changes.
TEST_F(CliLanguages, TheSameFailuresSpeakEachLanguageWithTheSameStatus) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool alone;  // run the copy without the archiver module
        int exitCode;
        const char* english;  // the first line in English
        int japaneseStatus;   // the first line under ja_JP: the dialog's message of this status
        std::string secondEnglish, secondJapanese;  // the start of the second line
        int reason;  // errno whose reason ends the second line; 0: none
    } cases[] = {
        {"a missing input",
         {"nosuch"},
         false,
         1,
         "The file was not found or is damaged",
         1,
         "vantrel-cli: nosuch: ",
         "vantrel-cli: nosuch: ",
         ENOENT},
        {"an input too large for any symbol",
         {"big.bin"},
         false,
         2,
         "The data exceeds the capacity of a QR Code",
         2,
         "The input is 3000 bytes, but version 40 at level L holds at most 2953 bytes.",
         "入力は 3000 バイトですが、レベル L の 40 型に収まるのは 2953 バイトまでです。",
         0},
        {"an output in a missing folder",
         {"-o", "nodir/x.bmp", "in.txt"},
         false,
         3,
         "Saving the file failed",
         3,
         "vantrel-cli: nodir: ",
         "vantrel-cli: nodir: ",
         ENOENT},
        {"no archiver module",
         {"--lha", "in.txt"},
         true,
         4,
         "The archiver module unlha32.so is not recognised",
         4,
         "vantrel-cli: ",
         "vantrel-cli: ",
         ENOENT},
        {"a wrong level",
         {"-l", "X", "in.txt"},
         false,
         64,
         "vantrel-cli: the error-correction level is one of L, M, Q, H: \"X\"",
         -1,
         "Usage: vantrel-cli [OPTION]... INPUT",
         "使い方: vantrel-cli [オプション] INPUT",
         0},
    };
    for (const auto& c : cases) {
        for (const std::string locale : locales) {
            SCOPED_TRACE(std::string(c.what) + " under " + locale);
            const CliRun run =
                RunUnder(locale, c.args, c.alone ? folder / "alone/vantrel-cli" : VANTREL_CLI_PATH);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
            EXPECT_EQ(run.out, "");
            const std::vector<std::string> lines = Lines(run.err);
            ASSERT_GE(lines.size(), 2u) << run.err;
            const bool japanese = IsJapanese(locale);
            if (!japanese) {
                EXPECT_EQ(lines[0], c.english);
                EXPECT_TRUE(IsAscii(run.err) || locale != "C") << run.err;
            } else if (c.japaneseStatus > 0) {
                EXPECT_EQ(lines[0],
                          ClosingMessage(static_cast<GenerateStatus>(c.japaneseStatus), 0));
            } else {
                EXPECT_EQ(lines[0],
                          "vantrel-cli: 誤り訂正レベルは L, M, Q, H のいずれかです: \"X\"");
            }
            const std::string& second = japanese ? c.secondJapanese : c.secondEnglish;
            EXPECT_EQ(lines[1].substr(0, second.size()), second) << lines[1];
            if (c.reason != 0) {
                EXPECT_TRUE(lines[1].ends_with(": " + SystemReason(c.reason, locale.c_str())))
                    << lines[1];
            }
        }
    }
}

// Success speaks the language too, and C comes out plain ASCII everywhere,
// the help included.
TEST_F(CliLanguages, SuccessAndHelpFollowTheLocaleAndCIsAscii) {
    for (const std::string locale : locales) {
        SCOPED_TRACE(locale);
        const CliRun written = RunUnder(locale, {"in.txt"});
        EXPECT_EQ(written.exitCode, 0) << written.err;
        EXPECT_EQ(written.out, IsJapanese(locale) ? ClosingMessage(GenerateStatus::Ok, 1) + "\n"
                                                  : "Generated a QR Code of version 1\n");
        const CliRun help = RunUnder(locale, {"--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_NE(help.out.find(IsJapanese(locale) ? "終了コード:" : "Exit status:"),
                  std::string::npos)
            << help.out;
        if (locale == "C") {
            EXPECT_TRUE(IsAscii(help.out)) << help.out;
            EXPECT_TRUE(IsAscii(RunUnder(locale, {"-V"}).out));
        }
    }
}

// An input too large for one symbol gets the remedies that work, found out
// by packing it once: a compressible file is told --lha fits, random bytes
// that packing would not make fit are told so (never "0 bytes"), and both
// the set --split would write.
TEST_F(CliLanguages, TheTooLargeHintNamesWhatWouldWork) {
    std::string text;
    while (text.size() < 20000) {
        text += "every line of the log says the same thing. ";
    }
    text.resize(20000);
    WriteBytes(folder / "log.txt", BytesOf(text));
    WriteBytes(folder / "random.bin", SeededBytes(5000, 5));
    const struct {
        const char* input;
        std::vector<const char*> says;
    } cases[] = {
        {"log.txt",
         {"The input is 20000 bytes", "It fits no level.", "with --lha it is ", "bytes and fits.",
          "--split writes it as a set of 7 symbols."}},
        {"random.bin",
         {"The input is 5000 bytes", "with --lha it would still be larger than a symbol holds.",
          "--split writes it as a set of 2 symbols."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const CliRun run = RunUnder("C", {c.input});
        EXPECT_EQ(run.exitCode, 2);
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 2u) << run.err;
        std::size_t after = 0;
        for (const char* text : c.says) {
            const std::size_t at = lines[1].find(text, after);
            EXPECT_NE(at, std::string::npos) << text << "\n" << lines[1];
            after = at == std::string::npos ? after : at;
        }
        EXPECT_EQ(lines[1].find(" 0 bytes"), std::string::npos) << lines[1];
        EXPECT_EQ(folder.Entries().count(std::string(c.input) + "_QRCODE.bmp"), 0u);
    }
    // Packed already and still too large: the set that holds such an archive.
    const CliRun packed = RunUnder("C", {"--lha", "random.bin"});
    EXPECT_EQ(packed.exitCode, 2);
    EXPECT_NE(
        packed.err.find("; --split --lha holds an archive of up to 47216 bytes in 16 symbols"),
        std::string::npos)
        << packed.err;
    // Packing it once for the hint leaves nothing behind.
    EXPECT_EQ(Tree(folder.path).count("log.txt.lzh"), 0u);
}

}  // namespace
