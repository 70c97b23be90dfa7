/*
 * Turns benchmark results into Markdown tables by joining two collections on the benchmark name.
 * Describe fills a process-wide list with the row, text and implementation of a measurement, and
 * ReportRuns stores the median that arrives under the same name. Finalize then groups the entries
 * by row, splits the rows into those with and without a size, and has PrintTable write each group.
 * An entry without a median still gets a line, marked as not run.
 */
#include "table_reporter.h"

#include <algorithm>
#include <cstdio>

namespace {

// Entries with the same row are compared with each other; ours keeps an entry out of the search
// for the fastest peer.
struct Entry {
    std::string row;
    std::string what;
    std::string implementation;
    bool ours;
};

// Registration order is the order of the table.
std::vector<std::pair<std::string, Entry>>& Entries() {
    // Static inside the function, so measurements can be described before a reporter object
    // exists.
    static std::vector<std::pair<std::string, Entry>> entries;
    return entries;
}

// Factor that brings a time in the given unit to nanoseconds: 2.5 in milliseconds times 1e6 is
// 2,500,000 ns.
double NanosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        case benchmark::kNanosecond:
        default:
            return 1;
    }
}

// 999 prints as "999 ns", 1,500 as "1.50 µs" and 2,500,000 as "2.50 ms". The unit is chosen before
// rounding, so 999,999 prints as "1000.00 µs".
std::string FormatTime(double ns) {
    char text[32];
    if (ns >= 1e6) {
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    } else if (ns >= 1e3) {
        std::snprintf(text, sizeof text, "%.2f µs", ns / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.0f ns", ns);
    }
    return text;
}

}  // namespace

void TableReporter::Describe(const std::string& benchmarkName, const std::string& row,
                             const std::string& what, const std::string& implementation,
                             bool ours) {
    Entries().push_back({benchmarkName, {row, what, implementation, ours}});
}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Other aggregates, such as the mean, and failed runs are dropped; a failed measurement
        // thus has no median and shows as not run.
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" ||
            run.error_occurred) {
            continue;
        }
        // function_name carries no suffix for repetitions or minimum time, so it equals the name
        // given to Describe.
        Median& median = medians[run.run_name.function_name];
        median.nanoseconds = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
        for (const auto& [name, counter] : run.counters) {
            median.counters[name] = counter.value;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void TableReporter::Finalize() {
    ConsoleReporter::Finalize();
    const auto& entries = Entries();
    // Rows in the order they were first registered; within a row, the implementations in theirs.
    std::vector<std::string> rows;
    for (const auto& [name, entry] : entries) {
        if (std::find(rows.begin(), rows.end(), entry.row) == rows.end()) {
            rows.push_back(entry.row);
        }
    }
    // Rows whose results have a size (the packers) make a second table with a size column.
    const auto hasSize = [&](const std::string& row) {
        // One implementation with a "bytes" counter is enough to move the whole row to the second
        // table. A row with no results counts as having no size.
        for (const auto& [name, entry] : entries) {
            const auto found = medians.find(name);
            if (entry.row == row && found != medians.end() &&
                found->second.counters.count("bytes") > 0) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> timed;
    std::vector<std::string> sized;
    for (const std::string& row : rows) {
        (hasSize(row) ? sized : timed).push_back(row);
    }
    PrintTable(timed, false);
    if (!sized.empty()) {
        PrintTable(sized, true);
    }
    std::fflush(stdout);
}

void TableReporter::PrintTable(const std::vector<std::string>& rows, bool withSize) const {
    std::FILE* out = stdout;
    std::fprintf(out, "\n| Workload | Implementation | Median | Ratio to the fastest peer |%s\n",
                 withSize ? " Size |" : "");
    std::fprintf(out, "|---|---|---:|---:|%s\n", withSize ? "---:|" : "");
    const auto& entries = Entries();
    for (const std::string& row : rows) {
        // 0 stands for "no peer yet". If no peer of the row has a median it stays 0, and the ratio
        // column is left empty.
        double fastestPeer = 0;
        for (const auto& [name, entry] : entries) {
            const auto found = medians.find(name);
            if (entry.row == row && !entry.ours && found != medians.end() &&
                (fastestPeer == 0 || found->second.nanoseconds < fastestPeer)) {
                fastestPeer = found->second.nanoseconds;
            }
        }
        for (const auto& [name, entry] : entries) {
            if (entry.row != row) {
                continue;
            }
            const auto found = medians.find(name);
            if (found == medians.end()) {
                std::fprintf(out, "| %s %s | %s | not run | |%s\n", entry.row.c_str(),
                             entry.what.c_str(), entry.implementation.c_str(),
                             withSize ? " |" : "");
                continue;
            }
            const double ns = found->second.nanoseconds;
            char ratio[64] = "";
            if (fastestPeer > 0) {
                // With the fastest peer at 200 µs, our 50 µs prints "0.2500 (4.0× faster)" and a
                // peer's 400 µs prints "2.00"; the fastest peer itself prints "1.00".
                const double r = ns / fastestPeer;
                if (entry.ours && r < 1) {
                    std::snprintf(ratio, sizeof ratio, "%.4f (%.1f× faster)", r, 1 / r);
                } else {
                    std::snprintf(ratio, sizeof ratio, "%.2f", r);
                }
            }
            char size[32] = "";
            const auto bytes = found->second.counters.find("bytes");
            if (withSize && bytes != found->second.counters.end()) {
                std::snprintf(size, sizeof size, " %.0f B |", bytes->second);
            }
            std::fprintf(out, "| %s %s | %s | %s | %s |%s\n", entry.row.c_str(), entry.what.c_str(),
                         entry.implementation.c_str(), FormatTime(ns).c_str(), ratio, size);
        }
    }
}
