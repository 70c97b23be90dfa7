// vantrel_bench --growth: encode time against the version, ours and the fastest peer's.
#pragma once

#include <benchmark/benchmark.h>

// Registers and runs the growth measurements (Google Benchmark already initialised), then prints
// their table.
int RunGrowth();
