#include "huffman_lengths.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace lzh {
namespace {

// A package-merge item: a leaf (one symbol) or a package of two items of the
// previous round. The packages form a forest, so the lengths are counted by
// walking the items chosen at the end, each node once.
struct Item {
    std::uint64_t weight;
    int symbol;  // -1 for a package
    int left;
    int right;
};

void CountLeaves(const std::vector<Item>& pool, int index, std::span<std::uint8_t> lengths) {
    std::vector<int> stack{index};
    while (!stack.empty()) {
        const Item& item = pool[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (item.symbol >= 0) {
            ++lengths[static_cast<std::size_t>(item.symbol)];
        } else {
            stack.push_back(item.left);
            stack.push_back(item.right);
        }
    }
}

}  // namespace

int BuildLimitedLengths(std::span<const std::uint32_t> frequencies, int maxLength,
                        std::span<std::uint8_t> lengths) {
    assert(lengths.size() == frequencies.size());
    assert(maxLength >= 1 && maxLength <= 16);
    std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});

    std::vector<Item> pool;
    std::vector<int> leaves;
    for (std::size_t s = 0; s < frequencies.size(); ++s) {
        if (frequencies[s] > 0) {
            leaves.push_back(static_cast<int>(pool.size()));
            pool.push_back({frequencies[s], static_cast<int>(s), -1, -1});
        }
    }
    const int used = static_cast<int>(leaves.size());
    if (used < 2) {
        return used;
    }
    assert((std::size_t{1} << maxLength) >= static_cast<std::size_t>(used));
    // Equal weights keep the symbol order, so the result does not depend on
    // the sort's whims.
    std::stable_sort(leaves.begin(), leaves.end(), [&pool](int a, int b) {
        return pool[static_cast<std::size_t>(a)].weight < pool[static_cast<std::size_t>(b)].weight;
    });

    std::vector<int> list = leaves;
    std::vector<int> packages;
    std::vector<int> merged;
    for (int round = 1; round < maxLength; ++round) {
        packages.clear();
        for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
            const std::uint64_t weight = pool[static_cast<std::size_t>(list[i])].weight +
                                         pool[static_cast<std::size_t>(list[i + 1])].weight;
            packages.push_back(static_cast<int>(pool.size()));
            pool.push_back({weight, -1, list[i], list[i + 1]});
        }
        merged.clear();
        std::merge(leaves.begin(), leaves.end(), packages.begin(), packages.end(),
                   std::back_inserter(merged), [&pool](int a, int b) {
                       return pool[static_cast<std::size_t>(a)].weight <
                              pool[static_cast<std::size_t>(b)].weight;
                   });
        list.swap(merged);
    }

    const std::size_t chosen = 2 * static_cast<std::size_t>(used) - 2;
    for (std::size_t i = 0; i < chosen; ++i) {
        CountLeaves(pool, list[i], lengths);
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

}  // namespace lzh
