/*
 * Builds the line a user reads when data is too large for one symbol. CapacityHint states the size
 * and the limit, then appends remedies in a fixed order: a lower level, packing, a set of symbols.
 * The limits come from the version 40 entry of the version table through LargestInputAt, and
 * StrongestHolding searches them downwards for both the plain and the packed size. Nothing is
 * packed or measured here; those findings arrive in FitOutlook.
 */
#include "capacity_hint.h"

#include <cstdio>

#include "generate_settings.h"
#include "translated_text.h"
#include "version_table.h"

namespace {

// The byte segment's header: 4 bits of mode and 16 bits of count at version 40.
constexpr std::int32_t segmentHeaderBits = 4 + 16;

// The strongest level from `level` down that holds `size` bytes; -1 for none.
int StrongestHolding(std::uint64_t size, int level) {
    // Capacity shrinks as the level number rises, so the first hit on the way down is the
    // strongest: 1,500 bytes from level 3 fail at 1,273 and fit at 1,663, giving 2. A starting
    // level of -1 skips the loop.
    for (int candidate = level; candidate >= 0; --candidate) {
        if (size <= LargestInputAt(candidate)) {
            return candidate;
        }
    }
    return -1;
}

std::string PackingRemedy(int level, const FitOutlook& outlook) {
    if (!outlook.packingPossible) {
        return {};
    }
    // The %llu conversions need an unsigned long long, which std::uint64_t is not on every
    // platform.
    const auto packedSize = static_cast<unsigned long long>(outlook.packedSize);
    switch (outlook.packing) {
        // The input is an archive already, so there is nothing left to suggest.
        case PackingOutlook::Packed:
            return {};
        case PackingOutlook::Unknown:
            return Translated(" Packing it into an LZH archive with --lha may make it fit.");
        case PackingOutlook::WouldFit: {
            const int holding = StrongestHolding(outlook.packedSize, level);
            // At the requested level --lha alone is enough; otherwise the text has to name the
            // weaker level too, or the user would run into the same limit again.
            if (holding == level) {
                return FormattedText(
                    Translated(" Packed into an LZH archive with --lha it is %llu bytes and fits."),
                    packedSize);
            }
            return FormattedText(Translated(" Packed into an LZH archive with --lha it is %llu "
                                            "bytes, which fits at level %c (--lha -l %c)."),
                                 packedSize, levelLetters[holding], levelLetters[holding]);
        }
        case PackingOutlook::WouldNotFit:
            if (outlook.packedSize == 0) {
                return Translated(
                    " Packed into an LZH archive with --lha it would still be "
                    "larger than a symbol holds.");
            }
            return FormattedText(
                Translated(" Packed into an LZH archive with --lha it is still %llu bytes, too "
                           "large."),
                packedSize);
    }
    return {};
}

}  // namespace

std::uint32_t LargestInputAt(int level) {
    const std::int32_t codewords = versionTable[40].dataCapacity[level];
    // The 20 header bits cost two and a half codewords and the division drops the spare half byte,
    // so the result is three below the codeword count: 2,956 gives 2,953.
    return static_cast<std::uint32_t>((codewords * 8 - segmentHeaderBits) / 8);
}

std::string CapacityHint(std::uint64_t inputSize, int level, bool moreThanSize,
                         const FitOutlook& outlook) {
    const bool packed = outlook.packing == PackingOutlook::Packed;
    // One FormattedText call fills whichever text is chosen, so all four take the size, the level
    // letter and the limit in that order.
    const char* format =
        packed ? (moreThanSize ? Translated("The LZH archive is more than %llu bytes, but version "
                                            "40 at level %c holds at most %u bytes.")
                               : Translated("The LZH archive is %llu bytes, but version 40 at "
                                            "level %c holds at most %u bytes."))
               : (moreThanSize ? Translated("The input is more than %llu bytes, but version 40 at "
                                            "level %c holds at most %u bytes.")
                               : Translated("The input is %llu bytes, but version 40 at level %c "
                                            "holds at most %u bytes."));
    std::string hint = FormattedText(format, static_cast<unsigned long long>(inputSize),
                                     levelLetters[level], LargestInputAt(level));

    // First a lower level that still holds the data, the strongest of them.
    const int fitting = moreThanSize || level == 0 ? -1 : StrongestHolding(inputSize, level - 1);
    // With moreThanSize the size is only a lower bound, so no level can be promised and fitting is
    // -1. Otherwise 2,000 bytes refused at level 3 fail at level 2 (1,663) and fit at level 1
    // (2,331).
    if (fitting >= 0) {
        hint +=
            FormattedText(Translated(" It fits at level %c (up to %u bytes) (-l %c)."),
                          levelLetters[fitting], LargestInputAt(fitting), levelLetters[fitting]);
    } else {
        hint += Translated(" It fits no level.");
    }
    // Then packing, and a set of symbols.
    hint += PackingRemedy(level, outlook);
    // The count is passed twice: once to pick the plural form, once to be printed. Without a
    // usable count the capacity of a full set is named instead, and if that is 0 too, --split goes
    // unmentioned.
    if (outlook.setSymbols > 1) {
        hint += FormattedText(TranslatedPlural(" --split writes it as a set of %d symbol.",
                                               " --split writes it as a set of %d symbols.",
                                               static_cast<unsigned long>(outlook.setSymbols)),
                              outlook.setSymbols);
    } else if (outlook.setCapacity > 0) {
        hint += FormattedText(Translated(" --split holds up to %u bytes in 16 symbols."),
                              outlook.setCapacity);
    }
    return hint;
}
