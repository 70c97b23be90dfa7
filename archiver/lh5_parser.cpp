#include "lh5_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

namespace lzh {
namespace {

Lh5Symbol Literal(std::uint8_t byte) {
    return {byte, 0};
}
Lh5Symbol Match(int length, int q) {
    return {static_cast<std::uint16_t>(MatchCode(length)), static_cast<std::uint16_t>(q)};
}

// Bits a symbol is expected to cost when the next parse has about these
// counts: its information content. A symbol that did not occur is priced
// above the rarest one, since using it would add it to the tables.
template <std::size_t N>
std::array<float, N> InformationContent(const std::array<std::uint32_t, N>& counts) {
    double total = 0;
    for (std::uint32_t count : counts) {
        total += count;
    }
    std::array<float, N> prices{};
    const float unseen = static_cast<float>(std::log2(total + 1) + 2);
    for (std::size_t s = 0; s < N; ++s) {
        prices[s] = counts[s] > 0 ? static_cast<float>(std::log2(total / counts[s])) : unseen;
    }
    return prices;
}

SymbolPrices PricesFrom(const Lh5BlockStats& stats) {
    SymbolPrices prices{InformationContent(stats.c), InformationContent(stats.p)};
    for (int p = 0; p < kNP; ++p) {
        prices.positionClass[static_cast<std::size_t>(p)] +=
            static_cast<float>(PositionExtraBits(p));
    }
    return prices;
}

// About a third of the counts halved, chosen by a small generator.
Lh5BlockStats Perturbed(const Lh5BlockStats& stats, std::uint32_t& state) {
    Lh5BlockStats perturbed = stats;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (std::uint32_t& count : perturbed.c) {
        if (next() % 3 == 0) {
            count /= 2;
        }
    }
    for (std::uint32_t& count : perturbed.p) {
        if (next() % 3 == 0) {
            count /= 2;
        }
    }
    return perturbed;
}

// The cheapest way found to reach a position: its cost in the high 32 bits,
// the length and q of the last step below. Costs are never negative, and the
// bits of such floats order as they do, so the cheaper of two steps is the
// smaller number, which the parse picks without a branch to mispredict.
std::uint64_t PathStep(float cost, std::size_t length, std::uint16_t q) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(cost)} << 32 | std::uint64_t{length} << 16 |
           q;
}
float StepCost(std::uint64_t step) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(step >> 32));
}
std::size_t StepLength(std::uint64_t step) {
    return (step >> 16) & 0xFFFF;
}
std::uint16_t StepQ(std::uint64_t step) {
    return static_cast<std::uint16_t>(step);
}

}  // namespace

void Lh5Parser::FindCandidates(const std::uint8_t* data, std::size_t start, std::size_t end,
                               const ParseEffort& effort) {
    const std::size_t n = end - start;
    finder_.Reset(data, end, start);
    candidateStart_.assign(n + 1, 0);
    candidates_.clear();
    MatchCandidate found[kMaxCandidates];
    std::size_t searchFrom = start;
    for (std::size_t pos = start; pos < end; ++pos) {
        candidateStart_[pos - start] = static_cast<std::uint32_t>(candidates_.size());
        if (pos < searchFrom) {
            finder_.Insert(pos);
            continue;
        }
        const int count = finder_.FindAndInsert(pos, end, effort.maxChain, found);
        for (int c = 0; c < count; ++c) {
            candidates_.push_back(found[c]);  // mostly one or none: cheaper than a copy call
        }
        if (count > 0) {
            const std::size_t longest = found[count - 1].length;
            if (longest >= static_cast<std::size_t>(effort.longMatch) || pos + longest == end) {
                searchFrom = pos + longest;
            }
        }
    }
    candidateStart_[n] = static_cast<std::uint32_t>(candidates_.size());
}

// Takes the longest match at each position unless the next position has a
// longer one.
void Lh5Parser::LazyParse(const std::uint8_t* data, std::size_t start, std::size_t end,
                          std::vector<Lh5Symbol>& symbols) const {
    symbols.clear();
    auto longestAt = [&](std::size_t pos) -> const MatchCandidate* {
        const std::uint32_t first = candidateStart_[pos - start];
        const std::uint32_t last = candidateStart_[pos - start + 1];
        return first == last ? nullptr : &candidates_[last - 1];
    };
    std::size_t pos = start;
    while (pos < end) {
        const MatchCandidate* here = longestAt(pos);
        if (here != nullptr && pos + 1 < end) {
            const MatchCandidate* next = longestAt(pos + 1);
            if (next != nullptr && next->length > here->length) {
                here = nullptr;
            }
        }
        if (here == nullptr) {
            symbols.push_back(Literal(data[pos]));
            ++pos;
        } else {
            symbols.push_back(Match(here->length, here->q));
            pos += here->length;
        }
    }
}

void Lh5Parser::ShortestPathParse(const std::uint8_t* data, std::size_t start, std::size_t end,
                                  const SymbolPrices& prices, std::vector<Lh5Symbol>& symbols) {
    const std::array<float, kNC>& codePrice = prices.code;
    const std::array<float, kNP>& classPrice = prices.positionClass;
    // The prices of the match lengths by length, so that length 3 is at 3.
    const float* lengthPrice = codePrice.data() + MatchCode(0);

    const std::size_t n = end - start;
    path_.assign(n + 1, PathStep(std::numeric_limits<float>::infinity(), 0, 0));
    // A plain pointer: stores through it cannot change the vector itself.
    std::uint64_t* path = path_.data();
    const MatchCandidate* candidates = candidates_.data();
    const std::uint8_t* bytes = data + start;
    path[0] = PathStep(0.0f, 0, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const float here = StepCost(path[k]);
        path[k + 1] = std::min(path[k + 1], PathStep(here + codePrice[bytes[k]], 1, 0));
        // A length can be served by any candidate that reaches it; the
        // cheapest is the one with the cheapest position class among them,
        // found from the longest candidate down.
        const std::uint32_t first = candidateStart_[k];
        const std::uint32_t last = candidateStart_[k + 1];
        if (first == last) {
            continue;
        }
        if (last - first == 1) {
            // One candidate, as most positions with any have: it serves every length.
            const MatchCandidate only = candidates[first];
            const float distance =
                here + classPrice[static_cast<std::size_t>(PositionClass(only.q))];
            std::uint64_t* from = path + k;
            for (std::size_t length = kMinMatch; length <= only.length; ++length) {
                from[length] = std::min(from[length],
                                        PathStep(distance + lengthPrice[length], length, only.q));
            }
            continue;
        }
        float bestClass = std::numeric_limits<float>::infinity();
        std::uint16_t bestQ = 0;
        for (std::uint32_t c = last; c-- > first;) {
            const MatchCandidate candidate = candidates[c];
            const float price = classPrice[static_cast<std::size_t>(PositionClass(candidate.q))];
            if (price < bestClass) {
                bestClass = price;
                bestQ = candidate.q;
            }
            suffixPrice_[c - first] = bestClass;
            suffixQ_[c - first] = bestQ;
        }
        std::size_t shorter = kMinMatch - 1;
        for (std::uint32_t c = first; c < last; ++c) {
            const std::size_t longest = candidates[c].length;
            const float distance = here + suffixPrice_[c - first];
            const std::uint16_t q = suffixQ_[c - first];
            std::uint64_t* reached = path + k;
            for (std::size_t length = shorter + 1; length <= longest; ++length) {
                reached[length] =
                    std::min(reached[length], PathStep(distance + lengthPrice[length], length, q));
            }
            shorter = longest;
        }
    }

    symbols.clear();
    for (std::size_t k = n; k > 0;) {
        const std::uint64_t step = path[k];
        const std::size_t length = StepLength(step);
        assert(length >= 1 && length <= k);
        k -= length;
        symbols.push_back(length == 1 ? Literal(bytes[k])
                                      : Match(static_cast<int>(length), StepQ(step)));
    }
    std::reverse(symbols.begin(), symbols.end());
}

void Lh5Parser::Parse(const std::uint8_t* data, std::size_t start, std::size_t end,
                      const ParseEffort& effort, ParsedBlock& result) {
    assert(start < end);
    FindCandidates(data, start, end, effort);

    LazyParse(data, start, end, result.symbols);
    result.stats = CountSymbols(result.symbols);
    result.tables = ChooseTables(result.stats);
    result.bits = BlockBitCount(result.stats, result.tables);

    // Each round prices the symbols by the counts of the previous parse.
    ImproveByRounds(data, start, end, PricesFrom(result.stats), effort.rounds, result);

    // Parse and prices can settle where they only confirm each other; prices
    // from counts of the best parse with some halved at random (a fixed
    // seed, so the archive depends on the input alone) start elsewhere.
    std::uint32_t seed = 0x2545F491u;
    for (int restart = 0; restart < effort.restarts; ++restart) {
        ImproveByRounds(data, start, end, PricesFrom(Perturbed(result.stats, seed)), effort.rounds,
                        result);
    }
}

void Lh5Parser::ImproveByRounds(const std::uint8_t* data, std::size_t start, std::size_t end,
                                SymbolPrices prices, int rounds, ParsedBlock& best) {
    std::uint64_t previous = 0;
    for (int round = 0; round < rounds; ++round) {
        ShortestPathParse(data, start, end, prices, trial_);
        const Lh5BlockStats stats = CountSymbols(trial_);
        const Lh5BlockTables tables = ChooseTables(stats);
        const std::uint64_t bits = BlockBitCount(stats, tables);
        if (bits < best.bits) {
            best.symbols.swap(trial_);
            best.stats = stats;
            best.tables = tables;
            best.bits = bits;
        }
        if (bits == previous) {
            return;  // the prices have settled
        }
        previous = bits;
        prices = PricesFrom(stats);
    }
}

}  // namespace lzh
