// Restoring a set from the tool's own printable sheets (PDF, SVG pages) directly, and from a
// folder where a complete set lies beside pages of other sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archiver_test_support.h"
#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;
using archiver_test::ShellQuote;

class SheetsAndStrays : public testing::Test {
  protected:
    // Splits `size` seeded bytes into PNG symbols NAME-NN.png and the sheet `sheet`.
    void Split(const std::string& name, std::size_t size, unsigned seed, const std::string& sheet,
               std::vector<std::string> options = {}) {
        WriteBytes(folder / (name + ".bin"), SeededBytes(size, seed));
        options.insert(options.end(), {"--split", "-o", folder / (name + ".png"), "--sheet",
                                       folder / sheet, folder / (name + ".bin")});
        const CliRun run = RunCli(options, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    TempFolder folder;
};

TEST_F(SheetsAndStrays, TheToolsOwnSheetsRestoreDirectly) {
    const struct {
        const char* sheet;
        std::vector<std::string> options;
        std::vector<std::string> pages;
    } cases[] = {
        {"a.pdf", {}, {"a.pdf"}},
        {"b.pdf", {"--paper", "letter", "-l", "M"}, {"b.pdf"}},
        {"c.svg", {}, {"c-1.svg", "c-2.svg"}},
        {"d.svg", {"-l", "H"}, {"d-1.svg", "d-2.svg", "d-3.svg", "d-4.svg"}},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        const std::string name = std::string("set") + c.sheet[0];
        Split(name, 20000, seed++, c.sheet, c.options);
        std::vector<std::string> args{"-d", "-o", folder / (name + ".out")};
        for (const std::string& page : c.pages) {
            ASSERT_TRUE(fs::exists(folder / page)) << page;
            args.push_back(folder / page);
        }
        const CliRun run = RunCli(args, folder);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadBytes(folder / (name + ".out")), ReadBytes(folder / (name + ".bin")));
    }
}

TEST_F(SheetsAndStrays, ACompleteSetBesideStraysRestoresAndNamesThem) {
    Split("kept", 9000, 7, "kept.pdf");
    Split("other", 9000, 8, "other.pdf");
    Split("third", 9000, 9, "third.pdf");
    std::vector<std::string> args{"-d", "-o", folder / "out"};
    for (int i = 1; i <= 4; ++i) {
        args.push_back(folder / ("kept-0" + std::to_string(i) + ".png"));
    }
    args.push_back(folder / "other-02.png");
    const CliRun run = RunCli(args, folder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(folder / "out"), ReadBytes(folder / "kept.bin"));
    EXPECT_TRUE(run.err.starts_with("vantrel-cli: 警告: " + (folder / "other-02.png") +
                                    ": 別の組のＱＲコードです (2 / 4、4 枚組"))
        << run.err;

    // Two complete sets: which one was meant cannot be told, so neither is written, both named.
    fs::remove(folder / "out");
    const CliRun two =
        RunCli({"-d", "-o", folder / "out", folder / "kept.pdf", folder / "other.pdf"}, folder);
    EXPECT_EQ(two.exitCode, 65) << two.err;
    EXPECT_NE(two.err.find("完全な組が 2 つあります"), std::string::npos) << two.err;
    EXPECT_NE(two.err.find(folder / "kept.pdf"), std::string::npos) << two.err;
    EXPECT_NE(two.err.find(folder / "other.pdf"), std::string::npos) << two.err;
    EXPECT_FALSE(fs::exists(folder / "out"));

    // An incomplete set says what each image held, and the missing position.
    const CliRun shortRun = RunCli({"-d", "-o", folder / "out", folder / "third-01.png",
                                    folder / "third-02.png", folder / "third-04.png"},
                                   folder);
    EXPECT_EQ(shortRun.exitCode, 65) << shortRun.err;
    EXPECT_NE(
        shortRun.err.find(folder / "third-02.png" + ": 見つかったＱＲコード: 2 / 4 (パリティ "),
        std::string::npos)
        << shortRun.err;
    EXPECT_TRUE(shortRun.err.ends_with("vantrel-cli: 3 of 4 missing\n")) << shortRun.err;
}

// A page of four symbols where one is plainly there but unreadable (its data painted over,
// its finder patterns left): that page is named as holding it, beside what it gave.
TEST_F(SheetsAndStrays, AnUnreadableSymbolIsNamedWithItsPage) {
    Split("four", 11000, 12, "four.pdf", {"--recovery", "0"});
    const std::string m = ShellQuote(folder / "four");
    // The members are 370 pixels a side (version 40 at 2 pixels per module): the middle goes.
    ASSERT_EQ(Shell("/usr/bin/convert " + m +
                    "-03.png -fill white -draw 'rectangle 110,110 260,260' " + m + "-03-bad.png"),
              0);
    ASSERT_EQ(Shell("/usr/bin/convert \\( " + m + "-01.png " + m + "-02.png +append \\) \\( " + m +
                    "-03-bad.png " + m + "-04.png +append \\) -append " +
                    ShellQuote(folder / "page.png")),
              0);
    const CliRun run = RunCli({"-d", "-o", folder / "out", folder / "page.png"}, folder);
    EXPECT_EQ(run.exitCode, 65) << run.err;
    const std::string page = folder / "page.png";
    EXPECT_NE(run.err.find(page + ": 見つかったＱＲコード: 1 / 4 (パリティ "), std::string::npos)
        << run.err;
    EXPECT_NE(
        run.err.find(page + ": ほかに 1 個、ＱＲコードが見えましたが読めません。解像度を上げる"
                            "か、平らにしてスキャンしてください"),
        std::string::npos)
        << run.err;
    EXPECT_TRUE(run.err.ends_with("vantrel-cli: 3 of 4 missing\n")) << run.err;

    // The same symbol alone: nothing read, but something seen.
    const CliRun alone = RunCli({"-d", "-o", folder / "out", folder / "four-03-bad.png"}, folder);
    EXPECT_EQ(alone.exitCode, 66) << alone.err;
    EXPECT_EQ(alone.err,
              "vantrel-cli: " + (folder / "four-03-bad.png") +
                  ": ＱＲコードが見えましたが読めません。解像度を上げるか、平らにしてスキャン"
                  "してください\n");
}

}  // namespace
