// What each level holds, and the line that says what would fit instead.
#include "capacity_hint.h"

#include <gtest/gtest.h>

namespace {

TEST(CliCapacityHint, LargestInputsOfVersionForty) {
    // Levels 0 to 3 hold less and less, so a lower level is the remedy the hints below can offer.
    EXPECT_EQ(LargestInputAt(0), 2953u);
    EXPECT_EQ(LargestInputAt(1), 2331u);
    EXPECT_EQ(LargestInputAt(2), 1663u);
    EXPECT_EQ(LargestInputAt(3), 1273u);
}

TEST(CliCapacityHint, NamesTheSizeTheLimitAndARemedy) {
    // 1300 bytes exceed 1273 but fit the 1663 of level Q, so Q is named rather than L. 3000 is
    // above even 2953, so no -l option may appear. An input that is already packed must not be
    // told to use --lha. The last size is over 32 bits and must print in full.
    const struct {
        std::uint64_t size;
        int level;
        bool packed;
        std::vector<const char*> contains;
        std::vector<const char*> lacks;
    } cases[] = {
        {1300, 3, false, {"1300 bytes", "level H", "1273 bytes", "level Q", "-l Q", "--lha"}, {}},
        {2400, 1, true, {"LZH archive is 2400", "2331", "level L", "-l L"}, {"--lha"}},
        {3000, 0, false, {"3000", "2953", "fits no level", "--lha"}, {"-l "}},
        {3000, 2, true, {"LZH archive is 3000", "1663", "fits no level"}, {"--lha"}},
        {5368709120u, 0, false, {"5368709120 bytes"}, {}},
    };
    for (const auto& c : cases) {
        const std::string hint = CapacityHint(c.size, c.level, c.packed);
        // The trace prints the whole hint with any failed check.
        SCOPED_TRACE(hint);
        EXPECT_EQ(hint.find('\n'), std::string::npos) << "one line";
        for (const char* text : c.contains) {
            EXPECT_NE(hint.find(text), std::string::npos) << text;
        }
        for (const char* text : c.lacks) {
            EXPECT_EQ(hint.find(text), std::string::npos) << text;
        }
    }
}

}  // namespace
