// What each level holds, and the line that says what would fit instead.
#include "capacity_hint.h"

#include <gtest/gtest.h>

namespace {

// A level's index rises with its error correction, so the limits fall from 0 to 3. The cases below
// turn on these numbers: 1300 bytes are past 1273 at level 3 but within 1663 at level 2, which
// makes level Q the first remedy.
TEST(AppCapacityHint, LargestInputsOfVersionForty) {
    EXPECT_EQ(LargestInputAt(0), 2953u);
    EXPECT_EQ(LargestInputAt(1), 2331u);
    EXPECT_EQ(LargestInputAt(2), 1663u);
    EXPECT_EQ(LargestInputAt(3), 1273u);
}

// The remedies come in order, each only where it works: a lower level, then
// --lha when packing once showed it fits (or that it would not), then
// --split with its number of symbols.
TEST(AppCapacityHint, NamesWhatWouldWorkInOrder) {
    using enum PackingOutlook;
    // The outlook's values are positional. The third is the packed size the hint quotes, such as
    // 700; the fourth is the number of symbols in a set. Where that is 0, the text expected is the
    // fifth value, the most --split can hold.
    const struct {
        const char* why;
        std::uint64_t size;
        int level;
        bool moreThanSize;
        FitOutlook outlook;
        std::vector<const char*> inOrder;  // each after the one before
        std::vector<const char*> lacks;
    } cases[] = {
        {"a lower level, packing that fits, and a set",
         1300,
         3,
         false,
         {WouldFit, true, 700, 2, 20336},
         {"1300 bytes", "level H", "1273 bytes", "level Q", "-l Q",
          "--lha it is 700 bytes and fits", "--split writes it as a set of 2 symbols"},
         {"may make it fit"}},
        {"packing that fits a lower level only",
         3000,
         3,
         false,
         {WouldFit, true, 2000, 3, 20336},
         {"fits no level", "2000 bytes, which fits at level M (--lha -l M)", "set of 3 symbols"},
         {}},
        {"packing stopped early: larger than a symbol, never 0 bytes",
         60000,
         0,
         false,
         {WouldNotFit, true, 0, 0, 47216},
         {"fits no level", "would still be larger than a symbol holds",
          "--split holds up to 47216 bytes"},
         {" 0 bytes", "-l "}},
        {"no archiver: packing is not named",
         5000,
         0,
         false,
         {Unknown, false, 0, 2, 47216},
         {"fits no level", "set of 2 symbols"},
         {"--lha"}},
        {"an archive already: a lower level and a set",
         2400,
         1,
         false,
         {Packed, true, 0, 2, 37264},
         {"LZH archive is 2400", "2331", "level L", "-l L", "set of 2 symbols"},
         {"--lha"}},
        {"a stream past the largest symbol",
         2953,
         0,
         true,
         {Unknown, true, 0, 0, 47216},
         {"more than 2953 bytes", "may make it fit", "--split holds up to 47216 bytes"},
         {"-l "}},
        {"sizes past 32 bits",
         5368709120u,
         0,
         false,
         {WouldNotFit, true, 0, 0, 47216},
         {"5368709120 bytes"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string hint = CapacityHint(c.size, c.level, c.moreThanSize, c.outlook);
        SCOPED_TRACE(hint);
        EXPECT_EQ(hint.find('\n'), std::string::npos) << "one line";
        // The search resumes at the start of the last match, so order is checked while
        // neighbouring texts may overlap. A missing text leaves the position alone, and the later
        // ones are still tested.
        std::size_t after = 0;
        for (const char* text : c.inOrder) {
            const std::size_t at = hint.find(text, after);
            EXPECT_NE(at, std::string::npos) << text;
            after = at == std::string::npos ? after : at;
        }
        // These may appear nowhere in the hint. The leading space in " 0 bytes" keeps "60000
        // bytes" from matching, and the trailing one in "-l " keeps "--lha" from matching.
        for (const char* text : c.lacks) {
            EXPECT_EQ(hint.find(text), std::string::npos) << text;
        }
    }
}

}  // namespace
