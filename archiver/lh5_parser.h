// Turns a stretch of input into the LZSS symbols of one block: a lazy parse
// first, whose counts price rounds of shortest-path parsing, each round
// pricing each literal and match by how often its symbols occurred in the
// parse before. Each round's parse is measured exactly, tables included,
// with the Huffman tables made for it, and the smallest is kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lh5_block.h"
#include "match_finder.h"

struct ParseEffort {
    int maxChain;   // earlier positions looked at per position
    int rounds;     // shortest-path rounds after the lazy parse, at least 1
    int longMatch;  // a match this long is taken as found, skipping the search inside it
    int restarts;   // further series of rounds from perturbed prices
};

// Bits each C symbol and each position class (with its extra bits) is
// expected to cost.
struct SymbolPrices {
    std::array<float, kNC> code;
    std::array<float, kNP> positionClass;
};

struct ParsedBlock {
    std::vector<Lh5Symbol> symbols;
    Lh5BlockStats stats;
    Lh5BlockTables tables;
    std::uint64_t bits = 0;
};

class Lh5Parser {
  public:
    // Parses data[start, end); data[0, start) is history that matches may
    // reach into (at most 8192 bytes back). Requires start < end.
    void Parse(const std::uint8_t* data, std::size_t start, std::size_t end,
               const ParseEffort& effort, ParsedBlock& result);

  private:
    Lh5BlockStats LazyCounts(const std::uint8_t* data, std::size_t start, std::size_t end) const;
    // Rounds of shortest-path parsing from `prices`, each repricing by the
    // counts of the one before; `best` keeps the smallest block.
    void ImproveByRounds(const std::uint8_t* data, std::size_t start, std::size_t end,
                         SymbolPrices prices, int rounds, ParsedBlock& best);
    void ShortestPathParse(const std::uint8_t* data, std::size_t start, std::size_t end,
                           const SymbolPrices& prices, std::vector<Lh5Symbol>& symbols);

    MatchFinder finder_;
    CandidateList candidates_;
    // Per position: the cheapest path's cost and last step (see PathStep).
    std::vector<float> cost_;
    std::vector<std::uint32_t> step_;
    std::vector<Lh5Symbol> trial_;
    std::array<float, kMaxCandidates> suffixPrice_{};  // per candidate of one position
    std::array<std::uint16_t, kMaxCandidates> suffixQ_{};
};
