/*
 * Supplies what the benchmarks share: the input data, the way to register a measurement and a
 * scratch folder. RegisterMeasurement hands one name to both TableReporter and Google Benchmark,
 * which is how a median later finds its table row. Workloads and folder are created on first use
 * and kept until the process ends.
 */
#include "workloads.h"

#include <stdlib.h>
#include <unistd.h>

#include <random>

#include "table_reporter.h"
#include "version_table.h"

namespace {

std::vector<std::uint8_t> RandomBytes(int length, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(byte(random));
    }
    return data;
}

// W3 and W5 use the same bytes, so they differ only in the mask. Other code picks W3 by index 2,
// so the order matters.
std::vector<EncodeWorkload> MakeWorkloads() {
    const auto w3 = RandomBytes(2953, 3);
    return {
        {"W1", "\"abc\", level M", {'a', 'b', 'c'}, ErrorCorrectionLevel::M, -1},
        {"W2", "200 B, level M", RandomBytes(200, 2), ErrorCorrectionLevel::M, -1},
        {"W3", "2,953 B, level L (v40)", w3, ErrorCorrectionLevel::L, -1},
        {"W4", "1,273 B, level H (v40)", RandomBytes(1273, 4), ErrorCorrectionLevel::H, -1},
        {"W5", "W3 with mask 0", w3, ErrorCorrectionLevel::L, 0},
    };
}

// Enough repetitions for a stable median; each one runs for at least this long.
constexpr int repetitions = 15;
// 15 repetitions of 0.05 s make about 0.75 s per measurement.
constexpr double minSecondsPerRepetition = 0.05;

}  // namespace

const std::vector<EncodeWorkload>& EncodeWorkloads() {
    static const std::vector<EncodeWorkload> workloads = MakeWorkloads();
    return workloads;
}

void RegisterMeasurement(const std::string& row, const std::string& what,
                         const std::string& implementation, bool ours,
                         const std::function<void(benchmark::State&)>& body) {
    const std::string name = row + "/" + implementation;
    TableReporter::Describe(name, row, what, implementation, ours);
    // The lambda holds its own copy of body, so callers may pass a temporary.
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) { body(state); })
        ->Repetitions(repetitions)
        ->MinTime(minSecondsPerRepetition)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
}

// mkdtemp fills in the pattern in place, hence the writable array. If it fails, the folder is /tmp
// itself, which main checks for before deleting.
const std::string& BenchFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/vantrel-bench.XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}
