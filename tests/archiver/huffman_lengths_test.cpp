// Length-limited code lengths: complete codes, the 16-bit limit, and no
// larger than an ordinary Huffman code when the limit does not bind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>
#include <random>
#include <vector>

#include "huffman_lengths.h"

namespace {

// The coded size of an ordinary (unlimited) Huffman code: the sum of the
// weights of all merges.
std::uint64_t HuffmanCost(const std::vector<std::uint32_t>& frequencies) {
    // std::greater turns the queue into a min-heap, so top() is the smallest weight left. Zero
    // frequencies stay out, because an absent symbol gets no code.
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> queue;
    for (std::uint32_t f : frequencies) {
        if (f > 0) {
            queue.push(f);
        }
    }
    std::uint64_t cost = 0;
    // Each merge puts one more bit on every symbol below it, so the merge weights add up to the
    // coded size. Weights 1, 1, 2 merge to 2 and then 4: cost 6, the same as 1*2 + 1*2 + 2*1. With
    // fewer than two weights the cost stays 0.
    while (queue.size() > 1) {
        const std::uint64_t a = queue.top();
        queue.pop();
        const std::uint64_t b = queue.top();
        queue.pop();
        cost += a + b;
        queue.push(a + b);
    }
    return cost;
}

// The smallest coded size under the limit, by package-merge kept plain: the
// cheapest 2n - 2 items of the last list, whose weights add up to that size.
std::uint64_t LimitedOptimalCost(const std::vector<std::uint32_t>& frequencies, int maxLength) {
    std::vector<std::uint64_t> leaves;
    for (std::uint32_t f : frequencies) {
        if (f > 0) {
            leaves.push_back(f);
        }
    }
    // For no leaves, 2n - 2 below would wrap around. For one leaf the cost is 0, which agrees with
    // the all-zero lengths of the single form.
    if (leaves.size() < 2) {
        return 0;
    }
    std::sort(leaves.begin(), leaves.end());
    std::vector<std::uint64_t> list = leaves;
    for (int round = 1; round < maxLength; ++round) {
        std::vector<std::uint64_t> next = leaves;
        // Neighbours of the sorted list are paired into packages. An odd item at the end is
        // dropped, since it has no partner.
        for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
            next.push_back(list[i] + list[i + 1]);
        }
        std::sort(next.begin(), next.end());
        list = std::move(next);
    }
    // The list must hold 2n - 2 items, so n may not exceed 2 to the power of maxLength. With 16
    // leaves and limit 4 it grows 16, 24, 28, 30, just the 30 needed. For weights 1, 1, 2 and
    // limit 2 the last list is 1, 1, 2, 2, which sums to 6.
    return std::accumulate(list.begin(), list.begin() + static_cast<long>(2 * leaves.size() - 2),
                           std::uint64_t{0});
}

std::uint64_t CodedSize(const std::vector<std::uint32_t>& frequencies,
                        const std::vector<std::uint8_t>& lengths) {
    std::uint64_t size = 0;
    for (std::size_t s = 0; s < frequencies.size(); ++s) {
        // Widening the frequency first makes the product 64 bits wide, so large weights cannot
        // overflow it.
        size += std::uint64_t{frequencies[s]} * lengths[s];
    }
    return size;
}

struct LengthCase {
    const char* what;
    std::vector<std::uint32_t> frequencies;
    int maxLength;
};

std::vector<LengthCase> Cases() {
    std::vector<LengthCase> cases;
    cases.push_back({"two symbols", {0, 5, 0, 1}, 16});
    // Sixteen symbols use up all 2^4 codes of four bits, so every length has to be exactly 4.
    cases.push_back({"equal weights, tight limit", std::vector<std::uint32_t>(16, 3), 4});
    // Fibonacci weights over 22 symbols need 21-bit codes without a limit.
    std::vector<std::uint32_t> fibonacci(256, 0);
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    for (int s = 0; s < 22; ++s) {
        fibonacci[static_cast<std::size_t>('a' + s)] = a;
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    cases.push_back({"fibonacci", fibonacci, 16});
    // The fixed seed repeats the same cases on every run. All later cases draw from this one
    // generator, so an added draw changes those after it.
    std::mt19937 random(2024);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::uint32_t> f(510, 0);
        for (std::uint32_t& x : f) {
            // The first ten rounds have weights up to 7, at most 510 * 7 = 3570 in total, which
            // keeps them under the 4181 bound of the test below. Later rounds go up to 4999.
            x = random() % 3 == 0 ? 0 : random() % (round < 10 ? 8 : 5000);
        }
        cases.push_back({"random", f, 16});
    }
    // Weights spread over many orders of magnitude need long codes, so these
    // limits bind.
    for (const int limit : {5, 7, 9, 12}) {
        std::vector<std::uint32_t> f(300, 0);
        for (std::size_t s = 0; s < 30; ++s) {
            // One symbol in each group of ten keeps the 30 indices distinct and below 300. The
            // shifted bit makes every weight nonzero, and 30 symbols still fit limit 5, which
            // allows 32.
            f[s * 10 + random() % 10] = 1u << (random() % 24) | static_cast<std::uint32_t>(s);
        }
        cases.push_back({"skewed, binding limit", f, limit});
    }
    return cases;
}

TEST(ArchiverHuffmanLengths, CompleteWithinTheLimitAndAsSmallAsTheLimitAllows) {
    for (const LengthCase& c : Cases()) {
        std::vector<std::uint8_t> lengths(c.frequencies.size());
        const int used = BuildLimitedLengths(c.frequencies, c.maxLength, lengths);
        EXPECT_EQ(used, std::count_if(c.frequencies.begin(), c.frequencies.end(),
                                      [](std::uint32_t f) { return f > 0; }))
            << c.what;
        EXPECT_EQ(KraftSum(lengths), 65536u) << c.what;
        for (std::size_t s = 0; s < lengths.size(); ++s) {
            EXPECT_EQ(lengths[s] > 0, c.frequencies[s] > 0) << c.what << " symbol " << s;
            EXPECT_LE(lengths[s], c.maxLength) << c.what;
        }
        const std::uint64_t size = CodedSize(c.frequencies, lengths);
        const std::uint64_t huffman = HuffmanCost(c.frequencies);
        EXPECT_GE(size, huffman) << c.what;
        // Total sizes are compared, not single lengths, because equal weights can allow different
        // codes of the same size.
        EXPECT_EQ(size, LimitedOptimalCost(c.frequencies, c.maxLength))
            << c.what << " limit " << c.maxLength;
        std::uint64_t total = 0;
        for (std::uint32_t f : c.frequencies) {
            total += f;
        }
        // Below 4181 symbols no Huffman code is deeper than 16 bits.
        if (total < 4181 && c.maxLength == 16) {
            // The weights 1, 1, 1, 2, 3, 5 and so on up to 1597 add up to 4181 and can reach 17
            // bits. Below that total the limit changes nothing.
            EXPECT_EQ(size, huffman) << c.what;
        }
    }
}

TEST(ArchiverHuffmanLengths, OneOrNoSymbolLeavesTheSingleForm) {
    // The filler 9 shows whether the call clears old lengths. Both cases give all zeros, so only
    // the returned count tells them apart.
    std::vector<std::uint8_t> lengths(19, 9);
    EXPECT_EQ(BuildLimitedLengths(std::vector<std::uint32_t>(19, 0), 16, lengths), 0);
    EXPECT_EQ(std::count(lengths.begin(), lengths.end(), 0), 19);
    std::vector<std::uint32_t> one(19, 0);
    one[7] = 40;
    EXPECT_EQ(BuildLimitedLengths(one, 16, lengths), 1);
    EXPECT_EQ(std::count(lengths.begin(), lengths.end(), 0), 19);
}

TEST(ArchiverHuffmanLengths, CanonicalCodesOfTheWorkedExample) {
    std::vector<std::uint8_t> lengths(510, 0);
    const std::vector<std::pair<int, int>> worked = {{10, 4},  {32, 4},  {97, 2},  {98, 4}, {99, 4},
                                                     {100, 3}, {114, 3}, {257, 3}, {276, 3}};
    for (const auto& [symbol, length] : worked) {
        lengths[static_cast<std::size_t>(symbol)] = static_cast<std::uint8_t>(length);
    }
    std::vector<std::uint16_t> codes(510);
    // Shorter codes come first, then lower symbols. A longer length takes the next code shifted
    // left: after 00 comes 01, extended to 010, and after 101 comes 110, extended to 1100. Symbol
    // 10 thus follows 276.
    BuildCanonicalCodes(lengths, codes);
    // 97→00; 100→010 114→011 257→100 276→101; 10→1100 32→1101 98→1110 99→1111
    const std::vector<std::pair<int, int>> expected = {{97, 0b00},   {100, 0b010}, {114, 0b011},
                                                       {257, 0b100}, {276, 0b101}, {10, 0b1100},
                                                       {32, 0b1101}, {98, 0b1110}, {99, 0b1111}};
    for (const auto& [symbol, code] : expected) {
        EXPECT_EQ(codes[static_cast<std::size_t>(symbol)], code) << symbol;
    }
}

}  // namespace
