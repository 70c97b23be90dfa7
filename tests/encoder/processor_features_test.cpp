// What the encoder believes of the processor against what the kernel reports of it: a wide path
// that the answer leaves out would never run, and its differential tests would be skipped
// without a word.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "processor_features.h"

namespace {

std::set<std::string> KernelFlags() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("flags", 0) == 0) {
            std::istringstream words(line.substr(line.find(':') + 1));
            std::set<std::string> flags;
            for (std::string flag; words >> flag;) {
                flags.insert(flag);
            }
            return flags;
        }
    }
    return {};
}

TEST(EncoderProcessorFeatures, AgreeWithTheKernelsFlags) {
#if !defined(__x86_64__) || !defined(__GNUC__)
    GTEST_SKIP() << "the encoder asks only x86-64 processors";
#else
    const std::set<std::string> flags = KernelFlags();
    if (flags.empty()) {
        GTEST_SKIP() << "no /proc/cpuinfo";
    }
    const auto has = [&](const char* flag) { return flags.count(flag) == 1; };
    const ProcessorFeatures& f = Processor();
    EXPECT_EQ(f.popcount, has("popcnt"));
    EXPECT_EQ(f.bmi2, has("bmi2"));
    EXPECT_EQ(f.avx2, has("avx") && has("avx2") && has("popcnt"));
    EXPECT_EQ(f.avx512, f.avx2 && has("avx512f") && has("avx512bw") && has("avx512vl") &&
                            has("avx512_vpopcntdq"));
    EXPECT_EQ(f.gfni, f.avx2 && has("gfni"));
    EXPECT_EQ(f.avx512vbmi, f.avx512 && has("avx512vbmi"));
#endif
}

}  // namespace
