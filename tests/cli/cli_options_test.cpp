// Parsing vantrel-cli's command line.
#include "cli_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CliAction Parse(std::vector<std::string_view> args, CliOptions& options, std::string& error) {
    return ParseCliOptions(args, options, error);
}

TEST(CliOptions, DefaultsAreTheDialogsFirstSelections) {
    CliOptions options;
    std::string error;
    ASSERT_EQ(Parse({"report.pdf"}, options, error), CliAction::Generate);
    EXPECT_EQ(options.inputPath, "report.pdf");
    EXPECT_EQ(options.outputPath, "");
    EXPECT_EQ(DefaultOutputPath(options.inputPath), "report.pdf_QRCODE.bmp");
    EXPECT_EQ(options.level, 0);
    EXPECT_EQ(options.version, 1);
    EXPECT_EQ(options.moduleSize, 2);
    EXPECT_EQ(options.maskPattern, -1);
    EXPECT_FALSE(options.verify);
    EXPECT_FALSE(options.lhaPacking);
}

TEST(CliOptions, ValuesSeparateOrAttachedInAnyOrder) {
    const struct {
        std::vector<std::string_view> args;
        CliOptions expected;
    } cases[] = {
        {{"-o", "out.bmp", "-l", "H", "-v", "40", "-s", "20", "in"},
         {"in", "out.bmp", 3, 40, 20, -1, false, false}},
        {{"in", "-oout.bmp", "-lq", "-v7", "-s1", "--mask=0", "--verify"},
         {"in", "out.bmp", 2, 7, 1, 0, true, false}},
        {{"--mask", "7", "--lha", "-l", "m", "in"}, {"in", "", 1, 1, 2, 7, false, true}},
        {{"--mask", "3", "--mask", "auto", "in"}, {"in", "", 0, 1, 2, -1, false, false}},
        {{"--", "-l"}, {"-l", "", 0, 1, 2, -1, false, false}},  // a file named -l
        {{"-"}, {"-", "", 0, 1, 2, -1, false, false}},
    };
    for (const auto& c : cases) {
        CliOptions options;
        std::string error;
        ASSERT_EQ(Parse(c.args, options, error), CliAction::Generate) << error;
        EXPECT_EQ(options.inputPath, c.expected.inputPath);
        EXPECT_EQ(options.outputPath, c.expected.outputPath);
        EXPECT_EQ(options.level, c.expected.level);
        EXPECT_EQ(options.version, c.expected.version);
        EXPECT_EQ(options.moduleSize, c.expected.moduleSize);
        EXPECT_EQ(options.maskPattern, c.expected.maskPattern);
        EXPECT_EQ(options.verify, c.expected.verify);
        EXPECT_EQ(options.lhaPacking, c.expected.lhaPacking);
    }
}

TEST(CliOptions, BadOptionsAndValuesAreUsageErrors) {
    const std::vector<std::vector<std::string_view>> cases = {
        {},          // no input
        {"a", "b"},  // two inputs
        {""},        // an empty input name
        {"-l", "X", "in"},
        {"-l", "LM", "in"},
        {"-l", "", "in"},
        {"-v", "0", "in"},
        {"-v", "41", "in"},
        {"-v", "-1", "in"},
        {"-v", "+5", "in"},
        {"-v", "5x", "in"},
        {"-v", "0000000000000000000005", "in"},
        {"-s", "0", "in"},
        {"-s", "21", "in"},
        {"-s", " 2", "in"},
        {"--mask", "8", "in"},
        {"--mask", "-1", "in"},
        {"--mask", "Auto", "in"},
        {"--mask=", "in"},
        {"-o", "", "in"},
        {"in", "-o"},  // a value missing at the end
        {"in", "--mask"},
        {"-q", "in"},
        {"--level=L", "in"},
        {"--verify=yes", "in"},
        {"--help", "in"},
    };
    for (const auto& args : cases) {
        CliOptions options;
        std::string error;
        EXPECT_EQ(Parse(args, options, error), CliAction::UsageError)
            << testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}

TEST(CliOptions, HelpAndVersionNeedNoInput) {
    CliOptions options;
    std::string error;
    EXPECT_EQ(Parse({"-h"}, options, error), CliAction::ShowHelp);
    EXPECT_EQ(Parse({"-V"}, options, error), CliAction::ShowVersion);
    EXPECT_EQ(Parse({"in", "-V", "-h"}, options, error), CliAction::ShowHelp);
    EXPECT_EQ(Parse({"-h", "-l", "X"}, options, error), CliAction::UsageError);
}

}  // namespace
