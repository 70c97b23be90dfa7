// vantrel_bench --growth: how the encode time grows with the version. Every version from 1 to
// 40 at every level, filled with random bytes and encoded with the automatic mask, by Vantrel and
// by libqrencode (the fastest peer on every workload of the main table), in one run with the
// repetitions interleaved; then one table, a row per version.
#include <qrencode.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "growth_bench.h"
#include "structured_append.h"
#include "symbol_encoder.h"

namespace {

// 40 versions, 4 levels and 2 encoders make 320 measurements, so 7 repetitions of 0.02 s come to
// roughly 45 s of measured time; raising either constant stretches the whole run.
constexpr int repetitions = 7;
constexpr double minSecondsPerRepetition = 0.02;
// Indexed by level, as is peerLevel: 0 is L and 3 is H, so the two must keep the same order.
constexpr const char* levelNames = "LMQH";
constexpr QRecLevel peerLevel[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};

// A fixed seed gives the same bytes in every run; the cast keeps the low 8 bits of each 32-bit
// draw.
std::vector<std::uint8_t> RandomBytes(int length, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(random());
    }
    return data;
}

using Key = std::tuple<int, int, bool>;  // version, level, ours

// Version 7 at level 2 becomes growth/v7Q/Vantrel or growth/v7Q/libqrencode. RunGrowth registers
// under this name and the reporter finds the key by it, so two keys must not share one.
std::string Name(const Key& key) {
    const auto [version, level, ours] = key;
    return "growth/v" + std::to_string(version) + levelNames[level] + "/" +
           (ours ? "Vantrel" : "libqrencode");
}

std::string FormatTime(double ns) {
    char text[32];
    if (ns >= 1e6) {
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.1f µs", ns / 1e3);
    }
    return text;
}

// Stores medians by key while results arrive and prints the grid only in Finalize, when both
// halves of a cell can be known.
class GrowthReporter : public benchmark::ConsoleReporter {
  public:
    explicit GrowthReporter(std::map<std::string, Key> keys) : keys(std::move(keys)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // function_name leaves out the suffixes for repetitions and minimum time, so it equals
            // the name RunGrowth registered.
            const auto found = keys.find(run.run_name.function_name);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred && found != keys.end()) {
                // The unit of every measurement here is the microsecond.
                medians[found->second] = run.GetAdjustedRealTime() * 1e3;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n| Version (side) | L: Vantrel / libqrencode | M | Q | H |\n");
        std::printf("|---|---:|---:|---:|---:|\n");
        for (int version = 1; version <= 40; ++version) {
            std::printf("| %d (%d) |", version, 4 * version + 17);
            for (int level = 0; level < 4; ++level) {
                const auto ours = medians.find({version, level, true});
                const auto peer = medians.find({version, level, false});
                // A median is missing when a filter skipped the measurement or it ended in an
                // error; without both times there is no ratio to print.
                if (ours == medians.end() || peer == medians.end()) {
                    std::printf(" not run |");
                    continue;
                }
                // The factor is peer time over ours: 300 µs against 100 µs prints 3×. It has no
                // decimals, so 1.4 prints as 1×.
                std::printf(" %s / %s (%.0f×) |", FormatTime(ours->second).c_str(),
                            FormatTime(peer->second).c_str(), peer->second / ours->second);
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

  private:
    std::map<std::string, Key> keys;
    std::map<Key, double> medians;
};

}  // namespace

int RunGrowth() {
    std::map<std::string, Key> keys;
    for (int version = 1; version <= 40; ++version) {
        for (int level = 0; level < 4; ++level) {
            // Both encoders get the same bytes, as many as SingleSymbolCapacity returns for this
            // version and level. The seed differs for each pair: version 1 uses 4 to 7, version 2
            // uses 8 to 11.
            const auto data = std::make_shared<const std::vector<std::uint8_t>>(
                RandomBytes(SingleSymbolCapacity(version, level), 4u * version + level));
            const int length = static_cast<int>(data->size());
            for (const bool ours : {true, false}) {
                const Key key{version, level, ours};
                const std::string name = Name(key);
                keys.emplace(name, key);
                // Captured by value because the body runs after these loops have ended; the copied
                // shared_ptr keeps the bytes alive until then.
                const auto body = [=](benchmark::State& state) {
                    if (ours) {
                        // Allocated once, outside the timed loop, whereas the libqrencode branch
                        // allocates and frees a symbol in each iteration.
                        auto encoder = std::make_unique<SymbolEncoder>();
                        for (auto _ : state) {
                            const int ok =
                                encoder->Encode(level, version, 0, -1, data->data(), length);
                            benchmark::DoNotOptimize(encoder->modules[0][0]);
                            if (ok != 1) {
                                state.SkipWithError("Encode refused the data");
                                break;
                            }
                        }
                        return;
                    }
                    for (auto _ : state) {
                        QRcode* code =
                            QRcode_encodeData(length, data->data(), version, peerLevel[level]);
                        // libqrencode takes the version as a minimum and moves to a larger one
                        // when the data does not fit, which would put a time in the wrong row.
                        if (code == nullptr || code->version != version) {
                            QRcode_free(code);
                            state.SkipWithError("libqrencode chose another version");
                            break;
                        }
                        benchmark::DoNotOptimize(code->data[0]);
                        QRcode_free(code);
                    }
                };
                benchmark::RegisterBenchmark(name.c_str(), body)
                    ->Repetitions(repetitions)
                    ->MinTime(minSecondsPerRepetition)
                    ->ReportAggregatesOnly(true)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    GrowthReporter reporter(std::move(keys));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
