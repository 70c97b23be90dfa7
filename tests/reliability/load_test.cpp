// Load: 500 inputs encoded by vantrel-cli processes running side by side into
// one folder, with and without packing (so that the temporary archives of
// many processes meet in one input folder within the same second). Every
// output must decode to its input, no temporary file may remain, and the
// user's files already in both folders must stay untouched.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <thread>

#include "reliability_support.h"

namespace {

constexpr int fileCount = 500;

struct LoadCase {
    const char* name;
    bool packed;
};

// Names the case in test listings instead of its bytes.
std::ostream& operator<<(std::ostream& out, const LoadCase& c) {
    return out << c.name;
}

class ConcurrentLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(ConcurrentLoad, EveryOutputDecodesAndNothingElseChanges) {
    const bool packed = GetParam().packed;
    TempFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string in = scratch / "in";
    const std::string out = scratch / "out";
    mkdir(in.c_str(), 0755);
    mkdir(out.c_str(), 0755);

    // The user's files: a bitmap among the outputs, archives under the names
    // the packing of the next seconds would take.
    std::map<std::string, FileFacts> userFiles;
    WriteBytes(out + "/keep.bmp", BytesOf("a bitmap of the user's"));
    for (int second = 0; second < 3; ++second) {
        WriteBytes(in + "/" + std::to_string(std::time(nullptr) + second) + ".lzh",
                   BytesOf("an archive of the user's"));
    }
    for (const char* folder : {"in", "out"}) {
        for (const std::string& name : EntriesOf(scratch / folder)) {
            userFiles[scratch / (std::string(folder) + "/" + name)] =
                FactsOf(scratch / folder + "/" + name);
        }
    }

    std::mt19937 random(500);
    std::uniform_int_distribution<int> size(1, 1100);
    std::vector<std::vector<std::uint8_t>> contents(fileCount);
    for (int i = 0; i < fileCount; ++i) {
        contents[i] = SeededContent(static_cast<std::size_t>(size(random)), i, i % 3 == 0);
        WriteBytes(in + "/f" + std::to_string(i), contents[i]);
    }

    const int parallel = std::max(4, 2 * static_cast<int>(std::thread::hardware_concurrency()));
    const auto start = std::chrono::steady_clock::now();
    std::map<pid_t, int> running;
    std::vector<int> status(fileCount, -1);
    auto reapOne = [&] {
        int wait = 0;
        const pid_t done = waitpid(-1, &wait, 0);
        if (done > 0 && running.count(done) != 0) {
            status[running[done]] = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
            running.erase(done);
        }
    };
    for (int i = 0; i < fileCount; ++i) {
        while (static_cast<int>(running.size()) >= parallel) {
            reapOne();
        }
        std::vector<std::string> args{in + "/f" + std::to_string(i),
                                      "-o",
                                      out + "/f" + std::to_string(i) + ".bmp",
                                      "-l",
                                      std::string(1, "LMQH"[i % 4]),
                                      "-s",
                                      "2"};
        if (packed) {
            args.push_back("--lha");
        }
        const pid_t child = StartCli(args);
        ASSERT_GT(child, 0);
        running[child] = i;
    }
    while (!running.empty()) {
        reapOne();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int decoded = 0;
    for (int i = 0; i < fileCount; ++i) {
        EXPECT_EQ(status[i], 0) << "f" << i;
        const bool same =
            DecodeBmpContent(out + "/f" + std::to_string(i) + ".bmp", packed) == contents[i];
        EXPECT_TRUE(same) << "f" << i << " does not decode to its input";
        decoded += same;
    }

    // Nothing but the inputs, the outputs and the user's files.
    std::set<std::string> expectedIn, expectedOut{"keep.bmp"};
    for (int i = 0; i < fileCount; ++i) {
        expectedIn.insert("f" + std::to_string(i));
        expectedOut.insert("f" + std::to_string(i) + ".bmp");
    }
    for (const auto& [path, facts] : userFiles) {
        if (path.rfind(in + "/", 0) == 0) {
            expectedIn.insert(path.substr(in.size() + 1));
        }
        EXPECT_EQ(FactsOf(path), facts) << path << " was touched";
    }
    EXPECT_EQ(EntriesOf(in), expectedIn);
    EXPECT_EQ(EntriesOf(out), expectedOut);

    std::printf(
        "%s: %d files by %d processes at a time in %.1f s (%.0f files/s), "
        "%d decoded to their input\n",
        GetParam().name, fileCount, parallel, seconds, fileCount / seconds, decoded);
}

INSTANTIATE_TEST_SUITE_P(FiveHundredFiles, ConcurrentLoad,
                         ::testing::Values(LoadCase{"Plain", false}, LoadCase{"Packed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
