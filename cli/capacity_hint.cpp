/*
 * Computes how many bytes a version-40 symbol holds and words the message for input that exceeds
 * this. The message gives the size and the limit first, then a weaker level that would do, and
 * last the LZH packing unless it was already used. All limits come from LargestInputAt, so the
 * text follows the version table.
 */
#include "capacity_hint.h"

#include <cstdio>

#include "generate_settings.h"
#include "version_table.h"

namespace {

// The byte segment's header: 4 bits of mode and 16 bits of count at version 40.
constexpr std::int32_t segmentHeaderBits = 4 + 16;

}  // namespace

// At level L, 2956 codewords give (23648 - 20) / 8 = 2953.5, cut to 2953: the last 4 bits hold no
// whole byte.
std::uint32_t LargestInputAt(int level) {
    const std::int32_t codewords = versionTable[40].dataCapacity[level];
    return static_cast<std::uint32_t>((codewords * 8 - segmentHeaderBits) / 8);
}

std::string CapacityHint(std::uint64_t inputSize, int level, bool packed, bool moreThanSize) {
    char text[512];
    int used = std::snprintf(
        text, sizeof text,
        "%sは %llu バイト%sが、レベル %c の 40 型に収まるのは %u バイトまでです。",
        packed ? "LZH 書庫" : "入力", static_cast<unsigned long long>(inputSize),
        moreThanSize ? "を超えます" : "です", levelLetters[level], LargestInputAt(level));

    // The strongest level below the chosen one that still holds the data.
    int fitting = -1;
    // Going down from the chosen level makes the first hit the strongest. 2000 bytes at H: Q holds
    // 1663, M holds 2331, so fitting becomes 1.
    for (int lower = level - 1; lower >= 0; --lower) {
        // With moreThanSize the real size is unknown, so no level can be promised.
        if (!moreThanSize && inputSize <= LargestInputAt(lower)) {
            fitting = lower;
            break;
        }
    }
    // used counts bytes, and a kana takes three in UTF-8; the buffer must stay larger than the
    // longest message, because used becomes the length of the string.
    std::string hint(text, static_cast<std::size_t>(used));
    if (fitting >= 0) {
        used =
            std::snprintf(text, sizeof text, "レベル %c (%u バイトまで) なら収まります (-l %c)。",
                          levelLetters[fitting], LargestInputAt(fitting), levelLetters[fitting]);
        hint.append(text, static_cast<std::size_t>(used));
    } else {
        hint += "どのレベルにも収まりません。";
    }
    if (!packed) {
        hint += fitting < 0 ? "--lha で LZH 書庫に圧縮すると収まる場合があります。"
                            : "--lha で LZH 書庫に圧縮する方法もあります。";
    }
    return hint;
}
