// The encoder workloads that every implementation runs, and how results are registered so that
// the closing table can group them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

struct EncodeWorkload {
    std::string name;  // "W3", the row of the closing table
    std::string what;  // a short description for the table
    std::vector<std::uint8_t> data;
    int level;  // ErrorCorrectionLevel, 0 to 3 (L, M, Q, H)
    int mask;   // -1 = automatic choice, 0 to 7 = prescribed
};

// W1 "abc" at M; W2 200 bytes at M; W3 2,953 bytes at L (version 40); W4 1,273 bytes at H
// (version 40); W5 = W3 with mask 0. Random bytes come from a fixed seed.
const std::vector<EncodeWorkload>& EncodeWorkloads();

// Registers `body` as "<row>/<implementation>" with the repetition settings every benchmark of
// this binary shares. `ours` marks Vantrel's own code; the others are the peers it is held to.
void RegisterMeasurement(const std::string& row, const std::string& what,
                         const std::string& implementation, bool ours,
                         const std::function<void(benchmark::State&)>& body);

// Per implementation: registers one measurement for every workload it can run.
void RegisterVantrelEncode();
void RegisterQrencode();
void RegisterQrcodegenCpp();
void RegisterQrcodegenC();
void RegisterBitmapWriter();
void RegisterArchiver();

// A folder for the files the file benchmarks write; removed by the caller's atexit.
const std::string& BenchFolder();
