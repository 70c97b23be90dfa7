// One process running the generate command 10,000 times in a row, as a long
// dialog session would: inputs of every size and level, now and then packed
// through the archiver module. The heap in use and the resident set must not
// grow once the first runs have warmed up the allocator.
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "generate_command.h"
#include "reliability_support.h"

namespace {

constexpr int runCount = 10000;
constexpr int warmUp = 1000;

// Kilobytes of a field of /proc/self/status ("VmRSS", "VmHWM").
long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// A folder in memory when the system has one: 10,000 synced files on a disk
// would measure the disk.
std::string MemoryFolder(TempFolder& fallback) {
    std::string pattern = "/dev/shm/vantrel-soak-XXXXXX";
    if (access("/dev/shm", W_OK) == 0 && mkdtemp(pattern.data()) != nullptr) {
        return pattern;
    }
    return fallback.path;
}

TEST(MemorySoak, TenThousandSymbolsInOneProcessDoNotGrowTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine; measured in the "
                    "plain build";
#endif
    TempFolder fallback;
    const std::string folder = MemoryFolder(fallback);
    std::vector<std::string> inputs;
    for (int i = 0; i < 16; ++i) {
        inputs.push_back(folder + "/in" + std::to_string(i));
        // 1 to about 1,200 bytes: every version group, and always within level H.
        WriteBytes(inputs.back(), SeededContent(1 + i * 79, i, i % 2 == 0));
    }
    const std::string output = folder + "/out.bmp";

    std::size_t heapAfterWarmUp = 0;
    long rssAfterWarmUp = 0, peakAfterWarmUp = 0;
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < runCount; ++run) {
        GenerateSettings settings;
        settings.level = run % 4;
        settings.version = 1 + run % 7;
        settings.moduleSize = 1 + run % 4;
        settings.outputPath = output;
        const bool packed = run % 10 == 9;
        const GenerateOutcome outcome = RunGenerateCommand(settings, inputs[run % 16], packed);
        failures += !outcome.Ok();
        if (run + 1 == warmUp) {
            heapAfterWarmUp = HeapInUse();
            rssAfterWarmUp = StatusKilobytes("VmRSS");
            peakAfterWarmUp = StatusKilobytes("VmHWM");
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t heapAtEnd = HeapInUse();
    const long rssAtEnd = StatusKilobytes("VmRSS");
    const long peakAtEnd = StatusKilobytes("VmHWM");
    if (folder != fallback.path) {
        std::filesystem::remove_all(folder);
    }

    std::printf(
        "%d symbols in %.1f s (%.0f a second): heap in use %zu bytes after %d runs, "
        "%zu at the end; resident %ld KiB -> %ld KiB, peak %ld KiB -> %ld KiB\n",
        runCount, seconds, runCount / seconds, heapAfterWarmUp, warmUp, heapAtEnd, rssAfterWarmUp,
        rssAtEnd, peakAfterWarmUp, peakAtEnd);
    EXPECT_EQ(failures, 0);
    // Every buffer of a run is returned at its end. The allocator's own
    // bookkeeping drifts by a few hundred bytes; a leak of even two bytes a
    // run would add 18,000 over the 9,000 runs measured.
    EXPECT_LE(heapAtEnd, heapAfterWarmUp + 16384);
    EXPECT_LE(peakAtEnd, peakAfterWarmUp + 1024);
}

}  // namespace
