// vantrel-cli killed with SIGKILL at a random moment while it writes: the
// target is always either the old file or the complete new one, never a mix,
// and the user's other files are untouched. The new file has no name until it
// is complete, so a killed process leaves no partly written file: at most,
// when killed between naming it and renaming it into place, a complete copy
// under its hidden name, and when packing, the archive name it reserved. The
// test checks and counts those and removes them between runs.
#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <cstdio>
#include <ctime>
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

constexpr KillCase kKillCases[] = {
    {"LargestBitmap", false, 150},
    {"PackedInput", true, 60},
};

class KilledWhileWriting : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledWhileWriting, LeavesTheOldFileOrTheNewOneNeverAMix) {
    const KillCase& c = GetParam();
    TempFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    mkdir((scratch / "in").c_str(), 0755);
    mkdir((scratch / "out").c_str(), 0755);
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

    // Version 40 at 20 pixels a module: the largest file, 1,716,862 bytes.
    std::vector<std::string> args{input, "-o", target, "-v", "40", "-s", "20"};
    if (c.packed) {
        args.push_back("--lha");
    }

    // One complete run gives the new file, and how long a run takes.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunCliWith(args), 0);
    const auto runTime = std::chrono::steady_clock::now() - start;
    const std::vector<std::uint8_t> newBitmap = ReadBytes(target);
    ASSERT_EQ(DecodeBmpContent(target, c.packed), content);
    // When packing, the symbol holds the archive, which is the same every run.
    const std::optional<std::vector<std::uint8_t>> newArchive = DecodeBmpSymbol(target);
    ASSERT_TRUE(newArchive.has_value());

    std::mt19937 random(20261220);
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(runTime) * 3 / 2;
    std::uniform_int_distribution<long> delay(0, std::max<long>(longest.count(), 1000));
    int keptOld = 0, gotNew = 0, mixed = 0;
    int completeLeftovers = 0, partialLeftovers = 0, reservations = 0;
    for (int run = 0; run < c.runs; ++run) {
        WriteBytes(target, oldBitmap);
        const pid_t child = StartCli(args);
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

        // What a killed process could not remove: a hidden temporary file,
        // which must be the whole new bitmap or archive, and, when packing,
        // the archive name it reserved (still empty, or holding the archive).
        for (const char* folder : {"in", "out"}) {
            const bool bitmaps = std::string(folder) == "out";
            for (const std::string& name : EntriesOf(scratch / folder)) {
                if (name == "data.bin" || name == "sym.bmp" || name == bystanderName) {
                    continue;
                }
                const std::string path = scratch / folder + "/" + name;
                const std::vector<std::uint8_t> left = ReadBytes(path);
                const bool complete = left == (bitmaps ? newBitmap : *newArchive);
                if (name[0] == '.') {
                    completeLeftovers += complete;
                    partialLeftovers += !complete;
                    EXPECT_TRUE(complete)
                        << "partly written " << path << ", " << left.size() << " bytes";
                } else {
                    ++reservations;
                    EXPECT_TRUE(!bitmaps && (left.empty() || complete)) << "unexpected " << path;
                }
                std::remove(path.c_str());
            }
        }
    }
    std::printf(
        "%s: %d kills, old file kept %d, new file complete %d, mixed %d; left by killed "
        "processes: %d complete temporary files, %d partly written ones, %d reserved archive "
        "names (run %.1f ms)\n",
        c.name, c.runs, keptOld, gotNew, mixed, completeLeftovers, partialLeftovers, reservations,
        std::chrono::duration<double, std::milli>(runTime).count());
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(partialLeftovers, 0);
    EXPECT_EQ(keptOld + gotNew, c.runs);
}

INSTANTIATE_TEST_SUITE_P(Sigkill, KilledWhileWriting, ::testing::ValuesIn(kKillCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
