// Every call that changes a file while vantrel-cli writes its symbol, or packs
// its input into the temporary archive, is made to fail in turn (a preloaded
// library counts the open, write, pwrite, ftruncate, fsync, close, rename and
// link calls and fails the chosen one). The new bitmap and the archive are
// written unnamed and linked once complete (straight under their name when it
// is free, else under a hidden name that is renamed over the old file), so the
// link is a failure point of its own; on a file system without unnamed files
// they are created under a hidden name instead, and the walk is made there
// too. The archive is written in a private folder under $TMPDIR. Each time
// the status must name the failure (3: a file could not be written), the
// target must keep its old bytes (or be the complete new symbol when nothing
// was lost), and no partial or temporary file may be left in any folder.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generate_settings.h"
#include "reliability_support.h"

namespace {

struct FaultPoint {
    int index = 0;
    std::string call;
    std::string path;
};

std::vector<FaultPoint> ReadLog(const std::string& logPath) {
    std::vector<FaultPoint> points;
    std::ifstream log(logPath);
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        FaultPoint point;
        fields >> point.index >> point.call >> point.path;
        points.push_back(point);
    }
    return points;
}

std::string BaseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool InFolder(const std::string& path, const std::string& folder) {
    return path.rfind(folder + "/", 0) == 0;
}

// What the file named in a failing call is to the command, for the table.
std::string Role(const FaultPoint& point, const TempFolder& scratch) {
    const std::string name = BaseName(point.path);
    const char* kind = name == "(unnamed)" ? "unnamed new file"
                       : name[0] == '.'    ? "temporary name"
                                           : nullptr;
    if (InFolder(point.path, scratch / "out")) {
        return kind != nullptr ? std::string("bitmap, ") + kind : "bitmap, rename into place";
    }
    return kind != nullptr ? std::string("archive, ") + kind : "archive, named";
}

struct Case {
    const char* name;
    bool packed;
    bool textInput;      // compressible (-lh5-) or random (stored)
    bool targetExisted;  // an older file has the output's name
    bool noUnnamed;      // a file system without unnamed files: named temporaries
};

// Names the case in test listings instead of its bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

constexpr Case cases[] = {
    {"bitmap replacing a file", false, true, true, false},
    {"bitmap as a new file", false, false, false, false},
    {"packed with a compressed member", true, true, true, false},
    {"packed with a stored member", true, false, true, false},
    {"bitmap without unnamed files", false, true, true, true},
    {"packed without unnamed files", true, false, true, true},
};

class FaultInjection : public ::testing::TestWithParam<Case> {};

TEST_P(FaultInjection, EveryFailingCallKeepsTheTargetAndLeavesNothingBehind) {
    const Case& c = GetParam();
    TempFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    mkdir((scratch / "in").c_str(), 0755);
    mkdir((scratch / "out").c_str(), 0755);
    mkdir((scratch / "tmp").c_str(), 0755);
    const std::string input = scratch / "in/data.bin";
    const std::string target = scratch / "out/sym.bmp";
    const std::string logPath = scratch / "calls.log";
    const std::vector<std::uint8_t> content = SeededContent(c.packed ? 900 : 600, 7, c.textInput);
    WriteBytes(input, content);
    const std::vector<std::uint8_t> oldBitmap = BytesOf("an older bitmap the user keeps");

    const std::vector<std::string> args = [&] {
        std::vector<std::string> a{input, "-o", target, "-l", "M", "--verify"};
        if (c.packed) {
            a.push_back("--lha");
        }
        return a;
    }();
    std::vector<std::string> env{"LD_PRELOAD=" VANTREL_FAULT_SHIM,
                                 "ASAN_OPTIONS=verify_asan_link_order=0",
                                 "VANTREL_FAULT_LOG=" + logPath, "TMPDIR=" + scratch / "tmp"};
    if (c.noUnnamed) {
        env.push_back("VANTREL_NO_TMPFILE=1");
    }
    auto resetTarget = [&] {
        std::remove(target.c_str());
        if (c.targetExisted) {
            WriteBytes(target, oldBitmap);
        }
    };

    // A dry run names every counted call.
    resetTarget();
    ASSERT_EQ(RunCliWith(args, env), 0);
    const std::vector<FaultPoint> points = ReadLog(logPath);
    ASSERT_GE(points.size(), c.packed ? 10u : 5u);
    // Each unnamed file is linked once, to its name or its hidden name; the
    // archive, which replaces nothing, is linked to its name from a named
    // temporary file too, where there are no unnamed ones.
    const auto links = std::count_if(points.begin(), points.end(),
                                     [](const FaultPoint& p) { return p.call == "link"; });
    EXPECT_EQ(links, (c.noUnnamed ? 0 : 1) + (c.packed ? 1 : 0));

    std::printf("%s (%zu failure points)\n", c.name, points.size());
    for (const FaultPoint& point : points) {
        resetTarget();
        std::remove(logPath.c_str());
        std::vector<std::string> faultEnv = env;
        faultEnv.push_back("VANTREL_FAULT_AT=" + std::to_string(point.index));
        const int status = RunCliWith(args, faultEnv);

        const std::string role = Role(point, scratch);
        const bool written = status == 0;
        const bool targetRight = written           ? DecodeBmpContent(target, c.packed) == content
                                 : c.targetExisted ? ReadBytes(target) == oldBitmap
                                                   : !FactsOf(target).exists;
        std::set<std::string> expectedOut;
        if (written || c.targetExisted) {
            expectedOut.insert("sym.bmp");
        }
        const bool clean = EntriesOf(scratch / "in") == std::set<std::string>{"data.bin"} &&
                           EntriesOf(scratch / "out") == expectedOut &&
                           EntriesOf(scratch / "tmp").empty();

        std::printf("  %2d %-9s %-26s -> exit %d, target %s, %s\n", point.index, point.call.c_str(),
                    role.c_str(), status,
                    written       ? "new and complete"
                    : targetRight ? "intact"
                                  : "DAMAGED",
                    clean ? "no leftovers" : "LEFTOVERS");
        EXPECT_EQ(status, ExitCode(GenerateStatus::SaveFailed)) << point.call << " " << point.path;
        EXPECT_TRUE(targetRight) << point.call << " " << point.path;
        EXPECT_TRUE(clean) << point.call << " " << point.path;
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, FaultInjection, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
});

}  // namespace
