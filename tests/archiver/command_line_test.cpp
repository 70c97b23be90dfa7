// The archiver's command line: the one accepted form, and a table of bad
// lines that must each be refused with nothing written and the output
// buffer never overrun.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archiver_test_support.h"
#include "command_line.h"
#include "unlha.h"

namespace {

using archiver_test::FolderEntries;
using archiver_test::ScratchFolder;

TEST(ArchiverCommandLine, AcceptsTheProgramsLineAndItsSpacing) {
    const struct {
        std::string line;
        std::string archive;
        std::string input;
    } cases[] = {
        {"a -a1 -ji0 \"/tmp/d/1767323046.lzh\" \"/tmp/d/report.pdf\"", "/tmp/d/1767323046.lzh",
         "/tmp/d/report.pdf"},
        {"a \"x.lzh\" \"in put.txt\"", "x.lzh", "in put.txt"},
        {"  a\t-ji0   -a1 \"x.lzh\"\t\"日本語 ファイル.txt\"  ", "x.lzh", "日本語 ファイル.txt"},
    };
    for (const auto& c : cases) {
        lzh::ArchiverCommand command;
        ASSERT_EQ(lzh::ParseCommandLine(c.line.c_str(), command), UnlhaOk) << c.line;
        EXPECT_EQ(command.archivePath, c.archive);
        EXPECT_EQ(command.inputPath, c.input);
    }
}

TEST(ArchiverCommandLine, BadLinesWriteNothingAndStayInTheirBuffer) {
    ScratchFolder folder;
    const std::string input = folder.path() + "input.txt";
    archiver_test::WriteFileBytes(input, archiver_test::EnglishText(500, 1));
    const std::string archive = folder.path() + "out.lzh";
    const std::string A = "\"" + archive + "\"";
    const std::string I = "\"" + input + "\"";
    const struct {
        std::string line;
        int result;
    } cases[] = {
        {"", UnlhaBadCommandLine},
        {" \t ", UnlhaBadCommandLine},
        {"x -a1 -ji0 " + A + " " + I, UnlhaUnknownCommand},
        {"A -a1 -ji0 " + A + " " + I, UnlhaUnknownCommand},
        {"e " + A + " " + I, UnlhaUnknownCommand},
        {"ab -a1 -ji0 " + A + " " + I, UnlhaUnknownCommand},
        {"\"a\" -a1 -ji0 " + A + " " + I, UnlhaUnknownCommand},
        {"a -a2 " + A + " " + I, UnlhaUnknownSwitch},
        {"a -ji1 " + A + " " + I, UnlhaUnknownSwitch},
        {"a -a1-ji0 " + A + " " + I, UnlhaUnknownSwitch},
        {"a -r " + A + " " + I, UnlhaUnknownSwitch},
        {"a - " + A + " " + I, UnlhaUnknownSwitch},
        {"a -a1 -ji0 " + archive + " " + I, UnlhaBadCommandLine},       // unquoted archive
        {"a -a1 -ji0 " + A + " " + input, UnlhaBadCommandLine},         // unquoted input
        {"a -a1 -ji0 " + A + " \"" + input, UnlhaBadCommandLine},       // no closing quote
        {"a -a1 -ji0 \"" + archive + " " + I, UnlhaBadCommandLine},     // quotes out of step
        {"a -a1 -ji0 " + A + I, UnlhaBadCommandLine},                   // no blank between
        {"a -a1 -ji0 " + A, UnlhaBadCommandLine},                       // one path
        {"a -a1 -ji0", UnlhaBadCommandLine},                            // no path
        {"a -a1 -ji0 \"\" " + I, UnlhaBadCommandLine},                  // empty archive path
        {"a -a1 -ji0 " + A + " \"\"", UnlhaBadCommandLine},             // empty input path
        {"a -a1 -ji0 " + A + " " + I + " " + I, UnlhaBadCommandLine},   // three paths
        {"a -a1 -ji0 " + A + " " + I + " -a1", UnlhaBadCommandLine},    // switch after paths
        {"a -a1 -ji0 " + A + " " + I + " extra", UnlhaBadCommandLine},  // stray word
        {"a -a1 -ji0 " + A + " " + I + "x\"", UnlhaBadCommandLine},     // text after a quote
    };
    archiver_test::ArchiverModule module;
    ASSERT_TRUE(module.ok());
    for (const auto& c : cases) {
        for (unsigned long size : {0ul, 1ul, 2ul, 7ul, 128ul}) {
            char buffer[256];
            std::memset(buffer, 0xAA, sizeof buffer);
            EXPECT_EQ(module.Call(c.line, buffer, size), c.result) << c.line;
            for (std::size_t i = size; i < sizeof buffer; ++i) {
                ASSERT_EQ(static_cast<unsigned char>(buffer[i]), 0xAA)
                    << c.line << " size " << size;
            }
            if (size > 0) {
                EXPECT_LT(std::strlen(buffer), size) << c.line;
                if (size == 128) {
                    EXPECT_GT(std::strlen(buffer), 0u) << c.line;
                }
            }
        }
        EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"input.txt"}) << c.line;
    }
}

TEST(ArchiverCommandLine, NullArgumentsAreRefusedWithoutTouchingMemory) {
    archiver_test::ArchiverModule module;
    ASSERT_TRUE(module.ok());
    platform::LoadedModule loaded;
    ASSERT_TRUE(loaded.Load("unlha32.dll"));
    auto* const unlha = loaded.Find<decltype(Unlha)>("Unlha");
    ASSERT_NE(unlha, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(unlha(nullptr, nullptr, buffer, sizeof buffer), UnlhaBadCommandLine);
    EXPECT_EQ(unlha(nullptr, "x", nullptr, 128), UnlhaUnknownCommand);
}

}  // namespace
