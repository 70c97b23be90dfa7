#include "lh5_parser.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>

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

// The last step of the cheapest path found to a position: its length and q.
std::uint32_t PathStep(std::size_t length, std::uint16_t q) {
    return static_cast<std::uint32_t>(length) << 16 | q;
}
std::size_t StepLength(std::uint32_t step) {
    return step >> 16;
}
std::uint16_t StepQ(std::uint32_t step) {
    return static_cast<std::uint16_t>(step);
}

// Makes the path that costs `offered` and ends in `offeredStep` the one to a
// position if it is cheaper than the one found so far. Whether it is cheaper
// is hard to foresee, so it is taken by selects, written in bits where the
// compiler would branch on the plain form.
inline void TakeIfCheaper(float offered, std::uint32_t offeredStep, float& cost,
                          std::uint32_t& step) {
    const std::uint32_t cheaper = 0u - static_cast<std::uint32_t>(offered < cost);
    step ^= (step ^ offeredStep) & cheaper;
    cost = std::min(offered, cost);
}

// Offers the lengths first..last of a match from a position whose path costs
// `here`, each reaching the position `length` further on.
void OfferLengths(float here, std::uint16_t q, std::size_t first, std::size_t last,
                  const float* lengthPrice, float* cost, std::uint32_t* step) {
    for (std::size_t length = first; length <= last; ++length) {
        TakeIfCheaper(here + lengthPrice[length], PathStep(length, q), cost[length], step[length]);
    }
}

}  // namespace

// The counts of the lazy parse, which takes the longest match at each
// position unless the next position has a longer one. Only its counts are
// wanted, to price the first round, so no symbol is stored.
Lh5BlockStats Lh5Parser::LazyCounts(const std::uint8_t* data, std::size_t start,
                                    std::size_t end) const {
    const std::uint32_t* first = candidates_.first.data();
    const MatchCandidate* all = candidates_.all.data();
    const std::uint8_t* bytes = data + start;
    const std::size_t n = end - start;
    // The longest candidate at k, or none (length 0) past the end.
    auto longestAt = [&](std::size_t k) {
        return k < n && first[k] != first[k + 1] ? all[first[k + 1] - 1] : MatchCandidate{0, 0};
    };
    Lh5BlockStats stats;
    std::size_t k = 0;
    while (k < n) {
        const MatchCandidate here = longestAt(k);
        if (here.length == 0 || longestAt(k + 1).length > here.length) {
            ++stats.c[bytes[k]];
            ++k;
        } else {
            ++stats.c[static_cast<std::size_t>(MatchCode(here.length))];
            ++stats.p[static_cast<std::size_t>(PositionClass(here.q))];
            k += here.length;
        }
        ++stats.symbols;
    }
    return stats;
}

void Lh5Parser::ShortestPathParse(const std::uint8_t* data, std::size_t start, std::size_t end,
                                  const SymbolPrices& prices, std::vector<Lh5Symbol>& symbols) {
    const std::array<float, kNC>& codePrice = prices.code;
    const std::array<float, kNP>& classPrice = prices.positionClass;
    // The prices of the match lengths by length, so that length 3 is at 3.
    const float* lengthPrice = codePrice.data() + MatchCode(0);

    const std::size_t n = end - start;
    cost_.assign(n + 1, std::numeric_limits<float>::infinity());
    step_.resize(n + 1);
    // Plain pointers: stores through them cannot change the vectors themselves.
    float* cost = cost_.data();
    std::uint32_t* step = step_.data();
    const std::uint32_t* firstCandidate = candidates_.first.data();
    const MatchCandidate* candidates = candidates_.all.data();
    const std::uint8_t* bytes = data + start;
    cost[0] = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const float here = cost[k];
        TakeIfCheaper(here + codePrice[bytes[k]], PathStep(1, 0), cost[k + 1], step[k + 1]);
        // A length can be served by any candidate that reaches it; the
        // cheapest is the one with the cheapest position class among them,
        // found from the longest candidate down.
        const std::uint32_t first = firstCandidate[k];
        const std::uint32_t last = firstCandidate[k + 1];
        if (first == last) {
            continue;
        }
        if (last - first == 1) {
            // One candidate, as most positions with any have: it serves every length.
            const MatchCandidate only = candidates[first];
            OfferLengths(here + classPrice[static_cast<std::size_t>(PositionClass(only.q))], only.q,
                         kMinMatch, only.length, lengthPrice, cost + k, step + k);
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
            OfferLengths(here + suffixPrice_[c - first], suffixQ_[c - first], shorter + 1, longest,
                         lengthPrice, cost + k, step + k);
            shorter = longest;
        }
    }

    symbols.clear();
    for (std::size_t k = n; k > 0;) {
        const std::size_t length = StepLength(step[k]);
        assert(length >= 1 && length <= k);
        const std::uint16_t q = StepQ(step[k]);
        k -= length;
        symbols.push_back(length == 1 ? Literal(bytes[k]) : Match(static_cast<int>(length), q));
    }
    std::reverse(symbols.begin(), symbols.end());
}

void Lh5Parser::Parse(const std::uint8_t* data, std::size_t start, std::size_t end,
                      const ParseEffort& effort, ParsedBlock& result) {
    assert(start < end);
    assert(effort.rounds >= 1);
    finder_.FindAll(data, start, end, effort.maxChain, effort.longMatch, candidates_);

    // The lazy parse prices the first round, whose parse is nearly always
    // the smaller, so only the rounds' parses are measured and kept. Each
    // round prices the symbols by the counts of the previous parse.
    result.bits = std::numeric_limits<std::uint64_t>::max();
    ImproveByRounds(data, start, end, PricesFrom(LazyCounts(data, start, end)), effort.rounds,
                    result);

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
        if (bits == previous || round + 1 == rounds) {
            return;  // the prices have settled, or no round is left to use them
        }
        previous = bits;
        prices = PricesFrom(stats);
    }
}
