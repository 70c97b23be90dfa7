/*
 * Works out how many bytes a version-40 symbol holds at a level and words the message for data
 * that is too long. The limit comes from the version table, and the hint tries the weaker levels
 * against it to find a remedy.
 */
#include "capacity_hint.h"

#include <cstdio>

#include "generate_settings.h"
#include "translated_text.h"
#include "version_table.h"

namespace {

// The byte segment's header: 4 bits of mode and 16 bits of count at version 40.
constexpr std::int32_t segmentHeaderBits = 4 + 16;

}  // namespace

// `level` must be 0 to 3, as it indexes the table directly. The division drops the half byte that
// the 20 header bits leave over: 2,956 codewords at L give (23,648 - 20) / 8 = 2,953.
std::uint32_t LargestInputAt(int level) {
    const std::int32_t codewords = versionTable[40].dataCapacity[level];
    return static_cast<std::uint32_t>((codewords * 8 - segmentHeaderBits) / 8);
}

std::string CapacityHint(std::uint64_t inputSize, int level, bool packed, bool moreThanSize) {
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

    // The strongest level below the chosen one that still holds the data.
    int fitting = -1;
    // Going down from level - 1 makes the first hit the strongest: 2,000 bytes refused at H pass
    // over Q (1,663) and stop at M (2,331).
    for (int lower = level - 1; lower >= 0; --lower) {
        // With moreThanSize, inputSize is only a lower bound, so comparing it could promise a
        // level that does not hold the data.
        if (!moreThanSize && inputSize <= LargestInputAt(lower)) {
            fitting = lower;
            break;
        }
    }
    if (fitting >= 0) {
        hint +=
            FormattedText(Translated(" It fits at level %c (up to %u bytes) (-l %c)."),
                          levelLetters[fitting], LargestInputAt(fitting), levelLetters[fitting]);
    } else {
        hint += Translated(" It fits no level.");
    }
    if (!packed) {
        hint += fitting < 0
                    ? Translated(" Packing it into an LZH archive with --lha may make it fit.")
                    : Translated(" Packing it into an LZH archive with --lha is another way.");
    }
    return hint;
}
