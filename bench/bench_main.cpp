// The benchmark binary: every measurement in one run, repetitions interleaved at random so that
// a slow phase of the machine spreads over all implementations instead of hitting one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "growth_bench.h"
#include "table_reporter.h"
#include "workloads.h"

namespace {

// --write-w3=PATH: writes the bytes of workload W3 to PATH and exits, so that whole-process
// timings of the command-line tools can run on the same input.
bool WriteW3(const char* arg) {
    const char* prefix = "--write-w3=";
    if (std::strncmp(arg, prefix, std::strlen(prefix)) != 0) {
        return false;
    }
    const auto& w3 = EncodeWorkloads()[2].data;
    std::FILE* out = std::fopen(arg + std::strlen(prefix), "wb");
    const bool ok = out != nullptr && std::fwrite(w3.data(), 1, w3.size(), out) == w3.size();
    if (out != nullptr) {
        std::fclose(out);
    }
    std::exit(ok ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && WriteW3(argv[1])) {
        return 0;
    }
    // --growth: the table of encode time against the version instead of the workloads.
    std::vector<char*> args;
    bool growth = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--growth") == 0) {
            growth = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    // Defaults that a command-line flag of the same name overrides (the last one given wins).
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }

    if (growth) {
        return RunGrowth();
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
