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
    // The rows give the switches in either order or not at all, with tabs and runs of blanks
    // between words and at both ends. Blanks and UTF-8 bytes inside the quotes belong to the path
    // and must come through unchanged.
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
        // A fresh command for each row, so a path left from the row before cannot satisfy the
        // checks.
        ArchiverCommand command;
        ASSERT_EQ(ParseCommandLine(c.line.c_str(), command), UnlhaOk) << c.line;
        EXPECT_EQ(command.archivePath, c.archive);
        EXPECT_EQ(command.inputPath, c.input);
    }
}

TEST(ArchiverCommandLine, BadLinesWriteNothingAndStayInTheirBuffer) {
    ScratchFolder folder;
    const std::string input = folder.Path() + "input.txt";
    // The input exists and can be read, so a refusal can only come from the line itself, and a
    // line accepted by mistake would really produce an archive in the folder being watched.
    archiver_test::WriteFileBytes(input, archiver_test::EnglishText(500, 1));
    const std::string archive = folder.Path() + "out.lzh";
    const std::string quotedArchive = "\"" + archive + "\"";
    const std::string quotedInput = "\"" + input + "\"";
    // The code depends on which part is wrong: the first word gives UnlhaUnknownCommand, a switch
    // before the paths UnlhaUnknownSwitch, and missing words or badly formed paths
    // UnlhaBadCommandLine. A switch after the paths counts as the last kind, even a valid one such
    // as -a1.
    const struct {
        std::string line;
        int result;
    } cases[] = {
        {"", UnlhaBadCommandLine},
        {" \t ", UnlhaBadCommandLine},
        {"x -a1 -ji0 " + quotedArchive + " " + quotedInput, UnlhaUnknownCommand},
        {"A -a1 -ji0 " + quotedArchive + " " + quotedInput, UnlhaUnknownCommand},
        {"e " + quotedArchive + " " + quotedInput, UnlhaUnknownCommand},
        {"ab -a1 -ji0 " + quotedArchive + " " + quotedInput, UnlhaUnknownCommand},
        {"\"a\" -a1 -ji0 " + quotedArchive + " " + quotedInput, UnlhaUnknownCommand},
        {"a -a2 " + quotedArchive + " " + quotedInput, UnlhaUnknownSwitch},
        {"a -ji1 " + quotedArchive + " " + quotedInput, UnlhaUnknownSwitch},
        {"a -a1-ji0 " + quotedArchive + " " + quotedInput, UnlhaUnknownSwitch},
        {"a -r " + quotedArchive + " " + quotedInput, UnlhaUnknownSwitch},
        {"a - " + quotedArchive + " " + quotedInput, UnlhaUnknownSwitch},
        {"a -a1 -ji0 " + archive + " " + quotedInput, UnlhaBadCommandLine},    // unquoted archive
        {"a -a1 -ji0 " + quotedArchive + " " + input, UnlhaBadCommandLine},    // unquoted input
        {"a -a1 -ji0 " + quotedArchive + " \"" + input, UnlhaBadCommandLine},  // no closing quote
        {"a -a1 -ji0 \"" + archive + " " + quotedInput, UnlhaBadCommandLine},  // quotes out of step
        {"a -a1 -ji0 " + quotedArchive + quotedInput, UnlhaBadCommandLine},    // no blank between
        {"a -a1 -ji0 " + quotedArchive, UnlhaBadCommandLine},                  // one path
        {"a -a1 -ji0", UnlhaBadCommandLine},                                   // no path
        {"a -a1 -ji0 \"\" " + quotedInput, UnlhaBadCommandLine},               // empty archive path
        {"a -a1 -ji0 " + quotedArchive + " \"\"", UnlhaBadCommandLine},        // empty input path
        {"a -a1 -ji0 " + quotedArchive + " " + quotedInput + " " + quotedInput,
         UnlhaBadCommandLine},  // three paths
        {"a -a1 -ji0 " + quotedArchive + " " + quotedInput + " -a1",
         UnlhaBadCommandLine},  // switch after paths
        {"a -a1 -ji0 " + quotedArchive + " " + quotedInput + " extra",
         UnlhaBadCommandLine},  // stray word
        {"a -a1 -ji0 " + quotedArchive + " " + quotedInput + "x\"",
         UnlhaBadCommandLine},  // text after a quote
    };
    archiver_test::ArchiverModule module;
    ASSERT_TRUE(module.Ok());
    for (const auto& c : cases) {
        // Size 0 allows no byte to be written, size 1 only the terminator, and 2 and 7 leave room
        // for very little text.
        for (unsigned long size : {0ul, 1ul, 2ul, 7ul, 128ul}) {
            char buffer[256];
            // The fill is not zero, so a terminator found later was written by the call, and a
            // changed byte beyond the given size stands out.
            std::memset(buffer, 0xAA, sizeof buffer);
            EXPECT_EQ(module.Call(c.line, buffer, size), c.result) << c.line;
            // Starts at the first byte the call does not own: for size 7 that is bytes 7 to 255,
            // for size 0 the whole buffer.
            for (std::size_t i = size; i < sizeof buffer; ++i) {
                ASSERT_EQ(static_cast<unsigned char>(buffer[i]), 0xAA)
                    << c.line << " size " << size;
            }
            if (size > 0) {
                // The terminator must lie within the given size, so size 1 can only hold an empty
                // string.
                EXPECT_LT(std::strlen(buffer), size) << c.line;
                // Only the largest size has to yield a message; the smaller ones may leave the
                // text empty.
                if (size == 128) {
                    EXPECT_GT(std::strlen(buffer), 0u) << c.line;
                }
            }
        }
        // Checked after all five sizes, so none of the calls may have created out.lzh.
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"input.txt"}) << c.line;
    }
}

TEST(ArchiverCommandLine, NullArgumentsAreRefusedWithoutTouchingMemory) {
    archiver_test::ArchiverModule module;
    ASSERT_TRUE(module.Ok());
    LoadedModule loaded;
    ASSERT_TRUE(loaded.Load("unlha32.dll"));
    // Taking the type from the header's declaration lets the compiler check the arguments passed
    // below. The function is called directly so that null pointers reach it as they are.
    auto* const unlha = loaded.Find<decltype(Unlha)>("Unlha");
    ASSERT_NE(unlha, nullptr);
    char buffer[8] = {};
    // A null line gets the same code as the empty line in the table above.
    EXPECT_EQ(unlha(nullptr, nullptr, buffer, sizeof buffer), UnlhaBadCommandLine);
    // The size claims 128 bytes but there is no buffer, so the refusal must come back without its
    // message being written.
    EXPECT_EQ(unlha(nullptr, "x", nullptr, 128), UnlhaUnknownCommand);
}

}  // namespace
