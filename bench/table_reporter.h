// Prints Google Benchmark's usual lines and, at the end, the table of the median time of every
// workload and implementation and its ratio to the fastest peer of the same workload; the
// workloads whose results have a size (the packers) follow in a second table that shows it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class TableReporter : public benchmark::ConsoleReporter {
  public:
    // Called once per registered measurement, before the run.
    static void Describe(const std::string& benchmarkName, const std::string& row,
                         const std::string& what, const std::string& implementation, bool ours);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

  private:
    void PrintTable(const std::vector<std::string>& rows, bool withSize) const;

    struct Median {
        double nanoseconds = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Median> medians;  // by benchmark name
};
