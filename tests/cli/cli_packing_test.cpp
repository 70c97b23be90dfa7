// Packing end to end: vantrel-cli --lha writes a symbol whose bytes, read by
// zxing-cpp, are an LZH archive that the extractors turn back into the input;
// no temporary archive stays behind, files already there keep their bytes,
// and a program without its archiver module reports status 4.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "archiver_test_support.h"
#include "cli_runner.h"
#include "lzh_test_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::set<std::string> LzhFiles(const TempFolder& folder) {
    std::set<std::string> names;
    for (const std::string& name : folder.Entries()) {
        if (name.size() > 4 && name.substr(name.size() - 4) == ".lzh") {
            names.insert(name);
        }
    }
    return names;
}

TEST(ArchiverCliPacking, SymbolHoldsAnArchiveOfTheInputAndNothingStaysBehind) {
    TempFolder folder;
    const Bytes content = archiver_test::EnglishText(2600, 9);
    WriteBytes(folder / "notes.txt", content);
    // Would-be archive names of the next seconds are taken by the user's files.
    const unsigned long now = static_cast<unsigned long>(std::time(nullptr));
    const Bytes precious = BytesOf("not an archive");
    std::set<std::string> taken;
    for (unsigned long s = now; s < now + 4; ++s) {
        taken.insert(std::to_string(s) + ".lzh");
        WriteBytes(folder / (std::to_string(s) + ".lzh"), precious);
    }

    const CliRun run =
        RunCli({"--lha", "-l", "L", "-o", folder / "notes.bmp", folder / "notes.txt"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LzhFiles(folder), taken);
    for (const std::string& name : taken) {
        EXPECT_EQ(ReadBytes(folder / name), precious) << name;
    }

    bool found = false;
    const Bytes archive = DecodeWithZxing(folder / "notes.bmp", folder, found);
    ASSERT_TRUE(found);
    EXPECT_LT(archive.size(), content.size() / 2);
    LzhTestMember member;
    ASSERT_EQ(ReadLzhArchive(archive, member), "");
    EXPECT_EQ(member.method, "-lh5-");

    ASSERT_EQ(archiver_test::RunIn(folder.path, "mkdir x1 x2 x3"), 0);
    WriteBytes(folder / "decoded.lzh", archive);
    std::string log;
    EXPECT_EQ(archiver_test::RunIn(folder / "x1", "lhasa xq ../decoded.lzh", &log), 0) << log;
    EXPECT_EQ(archiver_test::RunIn(folder / "x2", "bsdtar -xf ../decoded.lzh", &log), 0) << log;
    EXPECT_EQ(archiver_test::RunIn(folder / "x3", "jlha xq ../decoded.lzh", &log), 0) << log;
    for (const char* extractor : {"x1", "x2", "x3"}) {
        EXPECT_EQ(ReadBytes(folder / extractor + "/notes.txt"), content) << extractor;
    }
}

TEST(ArchiverCliPacking, ReportedSizeIsTheArchives) {
    // Random bytes are stored: the archive is the data, a 35 + 8 byte header
    // and end marker. One that is near what a symbol holds is reported with
    // its size; a far larger one stops the packing early.
    const struct {
        std::size_t bytes;
        const char* level;
        const char* says;
    } cases[] = {
        {2000, "H", "LZH 書庫は 2043 バイトですが、レベル H"},
        {2930, "L", "LZH 書庫は 2973 バイトですが"},
        {20000, "L", "LZH 書庫に圧縮しても収まりません"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        WriteBytes(folder / "data.bin", archiver_test::RandomBytes(c.bytes, 3));
        const CliRun run = RunCli(
            {"--lha", "-l", c.level, "-o", folder / "data.bmp", folder / "data.bin"}, folder);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"data.bin"});
    }
}

TEST(ArchiverCliPacking, ProgramWithoutItsModuleReportsStatusFour) {
    if (archiver_test::FileExists(std::string(VANTREL_INSTALLED_MODULE))) {
        GTEST_SKIP() << "an installed archiver module would be found: " << VANTREL_INSTALLED_MODULE;
    }
    const struct {
        std::string what;
        std::string module;  // copied in as unlha32.so; empty for none
    } cases[] = {
        {"no module", ""},
        {"a module without Unlha", VANTREL_NO_UNLHA_MODULE},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string program = folder / "vantrel-cli";
        std::string copy = "cp " + archiver_test::ShellQuote(VANTREL_CLI_PATH) + " " +
                           archiver_test::ShellQuote(program);
        if (!c.module.empty()) {
            copy += " && cp " + archiver_test::ShellQuote(c.module) + " " +
                    archiver_test::ShellQuote(folder / "unlha32.so");
        }
        ASSERT_EQ(archiver_test::RunIn(folder.path, copy), 0);
        LinkCatalogsBeside(folder.path);
        WriteBytes(folder / "in.txt", archiver_test::EnglishText(500, 1));
        const std::set<std::string> before = folder.Entries();

        const CliRun run =
            RunCli({"--lha", "-o", folder / "in.bmp", folder / "in.txt"}, folder, {}, program);
        EXPECT_EQ(run.exitCode, 4) << c.what;
        // The fixed line, then what the loader said.
        EXPECT_EQ(run.err.rfind("Unlha32.dllが認識できません\nvantrel-cli: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
        EXPECT_EQ(folder.Entries(), before) << c.what;
    }
}

}  // namespace
