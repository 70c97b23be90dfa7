// The benchmark binary: every measurement in one run, repetitions interleaved at random so that
// a slow phase of the machine spreads over all implementations instead of hitting one.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "table_reporter.h"
#include "workloads.h"

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    // Defaults that a command-line flag of the same name overrides (the last one given wins).
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }

    RegisterVantrelEncode();
    RegisterQrencode();
    RegisterQrcodegenCpp();
    RegisterQrcodegenC();
    RegisterBitmapWriter();
    RegisterArchiver();

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::error_code ignored;
    if (BenchFolder() != "/tmp") {
        std::filesystem::remove_all(BenchFolder(), ignored);
    }
    return 0;
}
