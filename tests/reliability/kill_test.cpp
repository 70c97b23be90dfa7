// vantrel-cli killed with SIGKILL at a random moment while it writes: the
// target is always either the old file or the complete new one, never a mix,
// and the user's other files are untouched. The new file has no name until it
// is complete, so a killed process leaves no partly written file. What a kill
// can leave is counted by folder, kind and mode, and removed between runs:
// in the output's folder, when killed between naming a replacement and
// renaming it into place, a complete hidden copy (0600); when packing, in
// $TMPDIR, the private folder (0700) with at most the complete archive (0600).
// Nothing ever appears in the input's folder.
#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "reliability_support.h"

namespace {

struct KillCase {
    const char* name;
    bool packed;
    int runs;
};

// Names the case in test listings instead of its bytes.
std::ostream& operator<<(std::ostream& out, const KillCase& c) {
    return out << c.name;
}

constexpr KillCase killCases[] = {
    {"LargestBitmap", false, 150},
    {"PackedInput", true, 150},
};

class KilledWhileWriting : public ::testing::TestWithParam<KillCase> {};

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_P(KilledWhileWriting, LeavesTheOldFileOrTheNewOneNeverAMix) {
    const KillCase& c = GetParam();
    TempFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    for (const char* folder : {"in", "out", "tmp"}) {
        mkdir((scratch / folder).c_str(), 0755);
    }
    const std::string input = scratch / "in/data.bin";
    // A user's archive under the name packing would pick now.
    const std::string bystanderName = std::to_string(std::time(nullptr)) + ".lzh";
    const std::string bystander = scratch / ("in/" + bystanderName);
    const std::string target = scratch / "out/sym.bmp";
    const std::vector<std::uint8_t> content = SeededContent(1000, 11, c.packed);
    WriteBytes(input, content);
    WriteBytes(bystander, BytesOf("an archive of the user's"));
    const FileFacts inputFacts = FactsOf(input);
    const FileFacts bystanderFacts = FactsOf(bystander);
    const std::vector<std::uint8_t> oldBitmap = BytesOf("the bitmap that was there before");
    const std::vector<std::string> env{"TMPDIR=" + scratch / "tmp"};

    // Version 40 at 20 pixels a module: the largest file, 1,716,862 bytes.
    std::vector<std::string> args{input, "-o", target, "-v", "40", "-s", "20"};
    if (c.packed) {
        args.push_back("--lha");
    }

    // One complete run gives the new file, and how long a run takes.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunCliWith(args, env), 0);
    const auto runTime = std::chrono::steady_clock::now() - start;
    const std::vector<std::uint8_t> newBitmap = ReadBytes(target);
    ASSERT_EQ(DecodeBmpContent(target, c.packed), content);
    // When packing, the symbol holds the archive, which is the same every run.
    const std::optional<std::vector<std::uint8_t>> newArchive = DecodeBmpSymbol(target);
    ASSERT_TRUE(newArchive.has_value());
    ASSERT_TRUE(EntriesOf(scratch / "tmp").empty());

    std::mt19937 random(20261220);
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(runTime) * 3 / 2;
    std::uniform_int_distribution<long> delay(0, std::max<long>(longest.count(), 1000));
    int keptOld = 0, gotNew = 0, mixed = 0;
    // "<folder>: <kind>, mode <mode>" for every file or folder a kill left.
    std::map<std::string, int> leftovers;
    auto count = [&](const std::string& folder, const std::string& kind, const std::string& path) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", ModeOf(path));
        ++leftovers[folder + ": " + kind + ", mode " + mode];
    };
    // VANTREL_KILL_RUNS asks for a longer run than the suite's, for figures.
    const char* asked = std::getenv("VANTREL_KILL_RUNS");
    const int runs = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : c.runs;
    for (int run = 0; run < runs; ++run) {
        WriteBytes(target, oldBitmap);
        chmod(target.c_str(), 0644);
        const pid_t child = StartCli(args, env);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        WaitFor(child);

        const std::vector<std::uint8_t> now = ReadBytes(target);
        keptOld += now == oldBitmap;
        gotNew += now == newBitmap;
        mixed += now != oldBitmap && now != newBitmap;
        EXPECT_EQ(FactsOf(input), inputFacts);
        EXPECT_EQ(FactsOf(bystander), bystanderFacts);
        EXPECT_EQ(EntriesOf(scratch / "in"), (std::set<std::string>{"data.bin", bystanderName}));

        // Beside the output: only a complete hidden copy of the new bitmap.
        for (const std::string& name : EntriesOf(scratch / "out")) {
            if (name == "sym.bmp") {
                continue;
            }
            const std::string path = scratch / "out/" + name;
            const bool complete = ReadBytes(path) == newBitmap;
            count("output's folder",
                  complete && name[0] == '.' ? "complete hidden bitmap" : "OTHER", path);
            EXPECT_TRUE(complete && name[0] == '.') << "partly written or visible: " << path;
            std::remove(path.c_str());
        }
        // Under $TMPDIR: the private folder, holding nothing or the whole archive.
        for (const std::string& folder : EntriesOf(scratch / "tmp")) {
            const std::string folderPath = scratch / "tmp/" + folder;
            count("$TMPDIR", "private folder", folderPath);
            for (const std::string& name : EntriesOf(folderPath)) {
                const std::string path = folderPath + "/" + name;
                const bool complete = ReadBytes(path) == *newArchive;
                count("$TMPDIR", complete ? "complete archive in it" : "OTHER in it", path);
                EXPECT_TRUE(complete) << "partly written " << path;
            }
            std::filesystem::remove_all(folderPath);
        }
    }
    std::printf("%s: %d kills, old file kept %d, new file complete %d, mixed %d (run %.1f ms)\n",
                c.name, runs, keptOld, gotNew, mixed,
                std::chrono::duration<double, std::milli>(runTime).count());
    std::printf("  left by the killed processes:%s\n", leftovers.empty() ? " nothing" : "");
    for (const auto& [what, times] : leftovers) {
        std::printf("  %4d x %s\n", times, what.c_str());
        EXPECT_EQ(what.find("OTHER"), std::string::npos) << what;
        EXPECT_TRUE(what.ends_with("mode 0600") || what.ends_with("mode 0700")) << what;
    }
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(keptOld + gotNew, runs);
}

INSTANTIATE_TEST_SUITE_P(Sigkill, KilledWhileWriting, ::testing::ValuesIn(killCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
