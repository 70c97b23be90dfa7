// Every call that changes a file while vantrel-cli writes a structured-append set and its PDF
// sheet over an older set of the same names is made to fail in turn, with the preloaded
// library of the fault injection test. Each time the status is 3 and no new or hidden file is
// left in the output's folder. Until the renames that put the complete files in place, every
// older file keeps its bytes: the set appears whole or not at all. A rename refused among
// those last ones puts the older files renamed before it back, so that every failure leaves
// the older set as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generate_settings.h"
#include "reliability_support.h"

namespace {

TEST(SetFaultInjection, EveryFailingCallLeavesTheOlderSetAsItWas) {
    TempFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    mkdir((scratch / "in").c_str(), 0755);
    mkdir((scratch / "out").c_str(), 0755);
    mkdir((scratch / "cache").c_str(), 0755);
    const std::string input = scratch / "in/data.bin";
    WriteBytes(input, SeededBytes(3 * 1271 - 100, 3));  // three symbols at level H
    // A printed set has two recovery symbols unless asked otherwise.
    const std::vector<std::string> olderSet{"s-01.bmp", "s-02.bmp", "s-03.bmp",
                                            "s-R1.bmp", "s-R2.bmp", "s.pdf"};
    const auto writeOlderSet = [&] {
        for (const std::string& name : olderSet) {
            WriteBytes(scratch / ("out/" + name), BytesOf("older " + name));
        }
    };
    const std::string logPath = scratch / "calls.log";
    const std::vector<std::string> args{
        "--split", "-l", "H", "-o", scratch / "out/s.bmp", "--sheet", scratch / "out/s.pdf", input};
    // fontconfig keeps its cache out of the way; its calls are not the set's.
    const std::vector<std::string> env{
        "LD_PRELOAD=" VANTREL_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
        "VANTREL_FAULT_LOG=" + logPath, "XDG_CACHE_HOME=" + scratch / "cache"};

    writeOlderSet();
    ASSERT_EQ(RunCliWith(args, env), 0);
    std::vector<int> points;
    std::vector<bool> renames;
    {
        std::ifstream log(logPath);
        std::string line;
        while (std::getline(log, line)) {
            std::istringstream fields(line);
            int index = 0;
            std::string call;
            std::string path;
            fields >> index >> call >> path;
            if (path.rfind(scratch / "out/", 0) == 0) {
                points.push_back(index);
                renames.push_back(call == "rename");
            }
        }
    }
    // Five symbols and a sheet, each at least created, written, synced, named and renamed.
    ASSERT_GE(points.size(), 6u * 5u);

    // The renames that publish the set close the log, one per file in the order written.
    std::size_t firstPublished = points.size();
    while (firstPublished > 0 && renames[firstPublished - 1]) {
        --firstPublished;
    }
    ASSERT_EQ(points.size() - firstPublished, olderSet.size());

    const std::set<std::string> names(olderSet.begin(), olderSet.end());
    for (std::size_t at = 0; at < points.size(); ++at) {
        SCOPED_TRACE(points[at]);
        writeOlderSet();
        std::remove(logPath.c_str());
        std::vector<std::string> faultEnv = env;
        faultEnv.push_back("VANTREL_FAULT_AT=" + std::to_string(points[at]));
        EXPECT_EQ(RunCliWith(args, faultEnv), ExitCode(GenerateStatus::SaveFailed));
        EXPECT_EQ(EntriesOf(scratch / "out"), names);
        for (const std::string& name : olderSet) {
            EXPECT_EQ(ReadBytes(scratch / ("out/" + name)), BytesOf("older " + name)) << name;
        }
    }
}

}  // namespace
