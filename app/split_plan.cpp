/*
 * Works out how a message is divided over symbols and what to tell the user when it does not fit.
 * MemberCapacity is the base: LargestSetInput multiplies it by the size of the largest set, and
 * PlanSplit divides the length by it to get the number of symbols, then searches for their
 * version. SplitCapacityHint repeats the capacity sums with a limit or the level changed, so its
 * figures follow the same rules as the plan.
 */
#include "split_plan.h"

#include <cassert>
#include <cstdio>

#include "erasure_code.h"
#include "generate_settings.h"
#include "recovery_symbol.h"
#include "structured_append.h"
#include "translated_text.h"

namespace {

constexpr std::int32_t largestVersion = 40;

}  // namespace

// With recovery symbols the smaller of two capacities counts: a recovery symbol carries a share as
// long as the longest data share plus its own overhead, in the same version, so a data share may
// not outgrow that room.
std::int32_t MemberCapacity(std::int32_t version, std::int32_t level, std::int32_t recovery) {
    const std::int32_t member = StructuredAppendCapacity(version, level);
    if (recovery == 0) {
        return member;
    }
    const auto beside =
        SingleSymbolCapacity(version, level) - static_cast<std::int32_t>(recoveryOverheadBytes);
    // Callers cast the result to unsigned types, where a negative capacity would become a huge
    // one.
    if (beside < 0) {
        return 0;  // versions 1 and 2 at H hold no more than a recovery symbol's header
    }
    return beside < member ? beside : member;
}

SplitPlan PlanSplit(std::uint64_t length, std::int32_t level, std::int32_t minVersion,
                    SetLimits limits) {
    assert(length >= 1 && level >= 0 && level <= 3 && limits.maxVersion >= 1 &&
           limits.maxVersion <= largestVersion && minVersion >= 0 &&
           minVersion <= limits.maxVersion && limits.recovery >= 0 &&
           limits.recovery <= erasure_code::largestRecoveryCount);
    SplitPlan plan{GenerateStatus::Ok, 1, 0, static_cast<std::size_t>(length), limits.recovery};
    if (limits.recovery == 0 &&
        length <= static_cast<std::uint64_t>(SingleSymbolCapacity(limits.maxVersion, level))) {
        return plan;
    }
    // Passing this check guarantees a largestShare above 0 for the division below and a total of
    // at most 16.
    if (length > LargestSetInput(level, limits)) {
        plan.status = GenerateStatus::CapacityExceeded;
        plan.total = 0;
        return plan;
    }
    // The fewest symbols first, then the smallest version that holds the largest share.
    const auto largestShare =
        static_cast<std::uint64_t>(MemberCapacity(limits.maxVersion, level, limits.recovery));
    // Both divisions round up. At level L with version 40 and no recovery, 3000 bytes and a
    // largestShare of 2951 give 5950 / 2951 = 2 symbols, then 3001 / 2 = 1500 bytes for the
    // longest share.
    plan.total = static_cast<std::int32_t>((length + largestShare - 1) / largestShare);
    const std::uint64_t share = (length + static_cast<std::uint64_t>(plan.total) - 1) /
                                static_cast<std::uint64_t>(plan.total);
    plan.version = minVersion > 1 ? minVersion : 1;
    // Ends at limits.maxVersion at the latest, because share is no larger than largestShare, the
    // capacity there.
    while (static_cast<std::uint64_t>(MemberCapacity(plan.version, level, limits.recovery)) <
           share) {
        ++plan.version;
    }
    assert(plan.version <= limits.maxVersion);
    return plan;
}

std::uint32_t LargestSetInput(std::int32_t level, SetLimits limits) {
    // Recovery symbols take none of the 16 places; they cost room only through the smaller member
    // capacity.
    return static_cast<std::uint32_t>(StructuredAppend::largestSet *
                                      MemberCapacity(limits.maxVersion, level, limits.recovery));
}

std::int32_t MessageParity(const std::uint8_t* data, std::size_t length) {
    std::uint8_t parity = 0;
    for (std::size_t i = 0; i < length; ++i) {
        parity ^= data[i];
    }
    return parity;
}

std::string SplitCapacityHint(std::uint64_t inputSize, std::int32_t level, PackingOutlook packing,
                              std::uint64_t packedSize, SetLimits limits, bool packingPossible) {
    const std::string recovery =
        limits.recovery > 0
            ? FormattedText(TranslatedPlural(" and %d recovery symbol", " and %d recovery symbols",
                                             static_cast<unsigned long>(limits.recovery)),
                            static_cast<int>(limits.recovery))
            : std::string();
    const std::string atLevelL = level != 0 ? FormattedText(Translated(" (at level L, %u bytes)"),
                                                            LargestSetInput(0, limits))
                                            : std::string();
    // Both wordings take the same arguments in the same order, so a change to one format needs the
    // same change in the other and in the translations.
    std::string hint = FormattedText(
        packing == PackingOutlook::Packed
            ? Translated("The LZH archive is %llu bytes, but at level %c 16 symbols of version "
                         "%d%s hold at most %u bytes%s.")
            : Translated("The input is %llu bytes, but at level %c 16 symbols of version %d%s "
                         "hold at most %u bytes%s."),
        static_cast<unsigned long long>(inputSize), levelLetters[level],
        static_cast<int>(limits.maxVersion), recovery.c_str(), LargestSetInput(level, limits),
        atLevelL.c_str());
    // The limits the user set, each lifted on its own.
    if (limits.maxVersion < largestVersion) {
        // The 40 in the text is fixed and has to match largestVersion.
        hint += FormattedText(Translated(" With --max-version 40 it holds up to %u bytes."),
                              LargestSetInput(level, {largestVersion, limits.recovery}));
    }
    if (limits.recovery > 0) {
        hint += FormattedText(Translated(" With --recovery 0 it holds up to %u bytes."),
                              LargestSetInput(level, {limits.maxVersion, 0}));
    }
    if (!packingPossible) {
        return hint;
    }
    if (packing == PackingOutlook::Unknown) {
        hint += Translated(" Packing it into an LZH archive with --lha may make it fit.");
    } else if (packing == PackingOutlook::WouldFit) {
        hint += FormattedText(
            Translated(" Packed into an LZH archive with --lha it is %llu bytes and fits."),
            static_cast<unsigned long long>(packedSize));
    } else if (packing == PackingOutlook::WouldNotFit && packedSize == 0) {
        // The packing stopped where the archive outgrew the set: its size is not known.
        hint += Translated(
            " Packed into an LZH archive with --lha it would still be larger than the set holds.");
    } else if (packing != PackingOutlook::Packed) {
        // Only WouldNotFit with a known size reaches this; Packed adds nothing, as the input is
        // already the archive.
        hint += FormattedText(
            Translated(" Packed into an LZH archive with --lha it is still %llu bytes, too large."),
            static_cast<unsigned long long>(packedSize));
    }
    return hint;
}
