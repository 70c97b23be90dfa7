#include "huffman_lengths.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace {

// The used symbols, lightest first: the order both builders below work in.
// A symbol's weight and number share one key, so equal weights keep the
// symbol order and the result does not depend on the sort's whims.
struct SortedLeaves {
    std::array<std::uint64_t, kMaxHuffmanSymbols> weight;
    std::array<std::uint16_t, kMaxHuffmanSymbols> symbol;
    int count = 0;
};

void SortLeaves(std::span<const std::uint32_t> frequencies, SortedLeaves& leaves) {
    std::array<std::uint64_t, kMaxHuffmanSymbols> keys;
    int count = 0;
    for (std::size_t s = 0; s < frequencies.size(); ++s) {
        if (frequencies[s] > 0) {
            keys[static_cast<std::size_t>(count++)] = std::uint64_t{frequencies[s]} << 16 | s;
        }
    }
    std::sort(keys.begin(), keys.begin() + count);
    for (int i = 0; i < count; ++i) {
        const std::uint64_t key = keys[static_cast<std::size_t>(i)];
        leaves.weight[static_cast<std::size_t>(i)] = key >> 16;
        leaves.symbol[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(key & 0xFFFF);
    }
    leaves.count = count;
}

// Minimum-redundancy lengths computed in place (Moffat and Katajainen, "In-place
// calculation of minimum-redundancy codes", 1995): `a` holds the ascending
// weights of n >= 2 leaves and ends holding their code lengths (the lightest
// leaf first, so lengths do not increase). The array serves in turn as the
// internal nodes' weights, their parent links and their depths.
void InPlaceHuffmanLengths(std::uint64_t* a, int n) {
    // Each internal node, made in order of weight, takes the slot of the
    // next leaf it no longer needs; its children point to it.
    a[0] += a[1];
    int root = 0;
    int leaf = 2;
    for (int next = 1; next < n - 1; ++next) {
        for (int child = 0; child < 2; ++child) {
            const bool takeNode = leaf >= n || (root < next && a[root] < a[leaf]);
            const std::uint64_t weight = takeNode ? a[root] : a[leaf++];
            if (takeNode) {
                a[root++] = static_cast<std::uint64_t>(next);
            }
            a[next] = child == 0 ? weight : a[next] + weight;
        }
    }
    // Parent links into depths, from the root (the last node) down.
    a[n - 2] = 0;
    for (int next = n - 3; next >= 0; --next) {
        a[next] = a[a[next]] + 1;
    }
    // Depths of the internal nodes into the depths of the leaves.
    int available = 1;
    std::uint64_t depth = 0;
    root = n - 2;
    int next = n - 1;
    while (available > 0) {
        int internal = 0;
        while (root >= 0 && a[root] == depth) {
            ++internal;
            --root;
        }
        while (available > internal) {
            a[next--] = depth;
            --available;
        }
        available = 2 * internal;
        ++depth;
    }
}

// Package-merge for a limit that binds. Round r (1 to maxLength - 1) merges
// the leaves with the pairs of round r - 1's list (round 0's list is the
// leaves alone); the code is the cheapest 2n - 2 items of the last list, each
// leaf in them one bit longer, each package standing for its two items of the
// list before. Ties put leaves first. Leaves and packages both enter a list
// in order of weight, so the items chosen from a list are always its first m:
// the lightest k leaves and packages made of the first 2 (m - k) items of the
// list before. One flag per item and round is therefore all that is kept.
void PackageMergeLengths(const SortedLeaves& leaves, int maxLength,
                         std::array<std::uint8_t, kMaxHuffmanSymbols>& sortedLengths) {
    constexpr std::size_t kListItems = 2 * kMaxHuffmanSymbols;
    const int n = leaves.count;
    std::array<std::uint64_t, kListItems> previous;
    std::array<std::uint64_t, kListItems> list;
    std::array<std::array<bool, kListItems>, kMaxCodeLengthLimit> isLeaf;
    std::array<int, kMaxCodeLengthLimit> listSize{};

    std::copy(leaves.weight.begin(), leaves.weight.begin() + n, previous.begin());
    int previousSize = n;
    for (int round = 1; round < maxLength; ++round) {
        const int packages = previousSize / 2;
        int l = 0;
        int p = 0;
        int size = 0;
        while (l < n || p < packages) {
            const bool takeLeaf =
                p == packages || (l < n && leaves.weight[static_cast<std::size_t>(l)] <=
                                               previous[static_cast<std::size_t>(2 * p)] +
                                                   previous[static_cast<std::size_t>(2 * p + 1)]);
            if (takeLeaf) {
                list[static_cast<std::size_t>(size)] = leaves.weight[static_cast<std::size_t>(l++)];
            } else {
                list[static_cast<std::size_t>(size)] =
                    previous[static_cast<std::size_t>(2 * p)] +
                    previous[static_cast<std::size_t>(2 * p + 1)];
                ++p;
            }
            isLeaf[static_cast<std::size_t>(round)][static_cast<std::size_t>(size++)] = takeLeaf;
        }
        std::copy(list.begin(), list.begin() + size, previous.begin());
        previousSize = size;
        listSize[static_cast<std::size_t>(round)] = size;
    }

    sortedLengths.fill(0);
    int chosen = 2 * n - 2;
    for (int round = maxLength - 1; round >= 1; --round) {
        assert(chosen <= listSize[static_cast<std::size_t>(round)]);
        int leafCount = 0;
        for (int i = 0; i < chosen; ++i) {
            leafCount += isLeaf[static_cast<std::size_t>(round)][static_cast<std::size_t>(i)];
        }
        for (int i = 0; i < leafCount; ++i) {
            ++sortedLengths[static_cast<std::size_t>(i)];
        }
        chosen = 2 * (chosen - leafCount);
    }
    assert(chosen <= n);
    for (int i = 0; i < chosen; ++i) {
        ++sortedLengths[static_cast<std::size_t>(i)];
    }
}

}  // namespace

int BuildLimitedLengths(std::span<const std::uint32_t> frequencies, int maxLength,
                        std::span<std::uint8_t> lengths) {
    assert(lengths.size() == frequencies.size());
    assert(frequencies.size() <= static_cast<std::size_t>(kMaxHuffmanSymbols));
    assert(maxLength >= 1 && maxLength <= kMaxCodeLengthLimit);
    std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});

    SortedLeaves leaves;
    SortLeaves(frequencies, leaves);
    const int used = leaves.count;
    if (used < 2) {
        return used;
    }
    assert((std::size_t{1} << maxLength) >= static_cast<std::size_t>(used));

    // The plain Huffman code is the best one whenever it keeps to the limit,
    // which for the small blocks here it nearly always does.
    std::array<std::uint64_t, kMaxHuffmanSymbols> depths;
    std::copy(leaves.weight.begin(), leaves.weight.begin() + used, depths.begin());
    InPlaceHuffmanLengths(depths.data(), used);
    if (depths[0] <= static_cast<std::uint64_t>(maxLength)) {
        for (int i = 0; i < used; ++i) {
            lengths[leaves.symbol[static_cast<std::size_t>(i)]] =
                static_cast<std::uint8_t>(depths[static_cast<std::size_t>(i)]);
        }
    } else {
        std::array<std::uint8_t, kMaxHuffmanSymbols> sortedLengths;
        PackageMergeLengths(leaves, maxLength, sortedLengths);
        for (int i = 0; i < used; ++i) {
            lengths[leaves.symbol[static_cast<std::size_t>(i)]] =
                sortedLengths[static_cast<std::size_t>(i)];
        }
    }
    assert(KraftSum(lengths) == 65536);
    return used;
}

void BuildCanonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes) {
    std::uint32_t count[17] = {};
    for (std::uint8_t length : lengths) {
        assert(length <= 16);
        ++count[length];
    }
    std::uint32_t next[18] = {};
    std::uint32_t start = 0;
    for (int length = 1; length <= 16; ++length) {
        next[length] = start;
        start = (start + count[length]) << 1;
    }
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const int length = lengths[s];
        codes[s] = length == 0 ? 0 : static_cast<std::uint16_t>(next[length]++);
    }
}

std::uint32_t KraftSum(std::span<const std::uint8_t> lengths) {
    std::uint32_t sum = 0;
    for (std::uint8_t length : lengths) {
        if (length > 0 && length <= 16) {
            sum += std::uint32_t{1} << (16 - length);
        }
    }
    return sum;
}
