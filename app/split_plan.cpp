/*
 * Does the arithmetic of splitting, without encoding or writing anything. PlanSplit fixes the
 * number of symbols and a set's common version from the message's length; Share then works out a
 * position's byte range from the stored length and total, so no table of shares is kept. The other
 * functions give the limit of a set, the parity its symbols carry and the text for a message
 * beyond that limit.
 */
#include "split_plan.h"

#include <cassert>
#include <cstdio>

#include "generate_settings.h"
#include "structured_append.h"

namespace {

constexpr std::int32_t largestVersion = 40;

}  // namespace

SymbolShare SplitPlan::Share(std::int32_t position) const {
    assert(total >= 1 && position >= 0 && position < total);
    const std::size_t count = static_cast<std::size_t>(total);
    const std::size_t at = static_cast<std::size_t>(position);
    const std::size_t shorter = length / count;
    const std::size_t longerShares = length % count;
    // Each longer share before this one moves the start by one extra byte. With 10 bytes in 3
    // symbols, shorter is 3 and longerShares 1, so the shares are 4, 3 and 3 bytes at offsets 0, 4
    // and 7.
    const std::size_t offset = at * shorter + (at < longerShares ? at : longerShares);
    return {offset, shorter + (at < longerShares ? 1 : 0)};
}

SplitPlan PlanSplit(std::uint64_t length, std::int32_t level, std::int32_t minVersion) {
    assert(length >= 1 && level >= 0 && level <= 3 && minVersion >= 0 && minVersion <= 40);
    SplitPlan plan{Ok, 1, 0, static_cast<std::size_t>(length)};
    if (length <= static_cast<std::uint64_t>(SingleSymbolCapacity(largestVersion, level))) {
        return plan;
    }
    if (length > LargestSetInput(level)) {
        plan.status = CapacityExceeded;
        plan.total = 0;
        return plan;
    }
    // The fewest symbols first, then the smallest version that holds the largest share.
    const auto largestShare =
        static_cast<std::uint64_t>(StructuredAppendCapacity(largestVersion, level));
    // Rounded up. At level L, where a version-40 symbol of a set takes 2,951 bytes, 5,000 bytes
    // give 7,950 / 2,951 = 2 symbols, and the largest share is then 5,001 / 2 = 2,500 bytes.
    plan.total = static_cast<std::int32_t>((length + largestShare - 1) / largestShare);
    const std::uint64_t share = (length + static_cast<std::uint64_t>(plan.total) - 1) /
                                static_cast<std::uint64_t>(plan.total);
    plan.version = minVersion > 1 ? minVersion : 1;
    // Ends by version 40 at the latest, since rounding the symbol count up keeps the share within
    // largestShare.
    while (static_cast<std::uint64_t>(StructuredAppendCapacity(plan.version, level)) < share) {
        ++plan.version;
    }
    assert(plan.version <= largestVersion);
    return plan;
}

std::uint32_t LargestSetInput(std::int32_t level) {
    return static_cast<std::uint32_t>(StructuredAppend::largestSet *
                                      StructuredAppendCapacity(largestVersion, level));
}

std::int32_t MessageParity(const std::uint8_t* data, std::size_t length) {
    std::uint8_t parity = 0;
    for (std::size_t i = 0; i < length; ++i) {
        parity ^= data[i];
    }
    return parity;
}

std::string SplitCapacityHint(std::uint64_t inputSize, std::int32_t level, PackingOutlook packing,
                              std::uint64_t packedSize) {
    char text[512];
    int used = std::snprintf(
        text, sizeof text,
        "%sは %llu バイトですが、レベル %c の 40 型 16 枚に収まるのは %u バイトまでです",
        packing == PackingOutlook::Packed ? "LZH 書庫" : "入力",
        static_cast<unsigned long long>(inputSize), levelLetters[level], LargestSetInput(level));
    std::string hint(text, static_cast<std::size_t>(used));
    if (level != 0) {
        used =
            std::snprintf(text, sizeof text, " (レベル L なら %u バイトまで)", LargestSetInput(0));
        hint.append(text, static_cast<std::size_t>(used));
    }
    hint += "。";
    // Packed adds no advice: the size reported is already the archive's, so packing is no longer a
    // way out.
    if (packing == PackingOutlook::Unknown) {
        hint += "--lha で LZH 書庫に圧縮すると収まる場合があります。";
    } else if (packing != PackingOutlook::Packed) {
        used = std::snprintf(text, sizeof text,
                             packing == PackingOutlook::WouldFit
                                 ? "--lha で LZH 書庫に圧縮すると %llu バイトになり、収まります。"
                                 : "--lha で LZH 書庫に圧縮しても %llu バイトで、収まりません。",
                             static_cast<unsigned long long>(packedSize));
        hint.append(text, static_cast<std::size_t>(used));
    }
    return hint;
}
