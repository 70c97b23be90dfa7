// The split planner: how many symbols of which version, and which bytes go in each.
#include "split_plan.h"

#include <gtest/gtest.h>

#include "japanese_messages.h"

#include "generate_settings.h"
#include "structured_append.h"

namespace {

// Capacities as ISO/IEC 18004's Table 9 gives them (data codewords), less the header bits.
TEST(SplitPlan, KnownFigures) {
    struct Case {
        std::uint64_t length;
        int level, minVersion;
        GenerateStatus status;
        int total, version;
    };
    const Case cases[] = {
        {1, 0, 0, GenerateStatus::Ok, 1, 0},        // one ordinary symbol
        {2953, 0, 0, GenerateStatus::Ok, 1, 0},     // the most one version-40 symbol holds at L
        {2953, 0, 40, GenerateStatus::Ok, 1, 0},    // -v leaves an ordinary symbol ordinary
        {2954, 0, 0, GenerateStatus::Ok, 2, 28},    // 1,477 bytes each: version 27 holds 1,468 - 5
        {2954, 0, 35, GenerateStatus::Ok, 2, 35},   // -v raises the version of every symbol
        {1274, 3, 0, GenerateStatus::Ok, 2, 28},    // 637 each at H: version 27 holds 628 - 5
        {47216, 0, 0, GenerateStatus::Ok, 16, 40},  // 16 full shares of 2,951 bytes
        {47217, 0, 0, GenerateStatus::CapacityExceeded, 0, 0},
        {20336, 3, 0, GenerateStatus::Ok, 16, 40},  // 16 full shares of 1,271 bytes at H
        {20337, 3, 0, GenerateStatus::CapacityExceeded, 0, 0},
        {5903, 0, 0, GenerateStatus::Ok, 3,
         33},  // two full symbols and a byte: 1,968 each, 32 holds 1,955 - 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes at level " << c.level);
        const SplitPlan plan = PlanSplit(c.length, c.level, c.minVersion);
        EXPECT_EQ(plan.status, c.status);
        EXPECT_EQ(plan.total, c.total);
        EXPECT_EQ(plan.version, c.version);
    }
    EXPECT_EQ(LargestSetInput(0), 47216u);
    EXPECT_EQ(LargestSetInput(1), 37264u);
    EXPECT_EQ(LargestSetInput(2), 26576u);
    EXPECT_EQ(LargestSetInput(3), 20336u);
}

// Over every length a set can take: the fewest symbols, the smallest version holding the
// largest share, and shares that cover the message in order, differ by one byte at most.
TEST(SplitPlan, FewestSymbolsSmallestVersionEvenShares) {
    for (int level = 0; level < 4; ++level) {
        const auto single = static_cast<std::uint64_t>(SingleSymbolCapacity(40, level));
        const auto full = static_cast<std::uint64_t>(StructuredAppendCapacity(40, level));
        for (std::uint64_t length = single + 1; length <= LargestSetInput(level); length += 97) {
            const SplitPlan plan = PlanSplit(length, level, 0);
            ASSERT_EQ(plan.status, GenerateStatus::Ok) << length;
            ASSERT_GT(full * static_cast<std::uint64_t>(plan.total), length - 1) << length;
            ASSERT_LT(full * static_cast<std::uint64_t>(plan.total - 1), length) << length;
            std::size_t next = 0;
            std::size_t longest = 0;
            std::size_t shortest = length;
            for (int position = 0; position < plan.total; ++position) {
                const SymbolShare share = plan.Share(position);
                ASSERT_EQ(share.offset, next);
                next += share.length;
                longest = std::max(longest, share.length);
                shortest = std::min(shortest, share.length);
            }
            ASSERT_EQ(next, length);
            ASSERT_LE(longest - shortest, 1u);
            ASSERT_LE(longest,
                      static_cast<std::size_t>(StructuredAppendCapacity(plan.version, level)));
            if (plan.version > 1) {
                ASSERT_GT(longest, static_cast<std::size_t>(
                                       StructuredAppendCapacity(plan.version - 1, level)));
            }
        }
    }
}

// A largest version and recovery symbols, from the data codewords: a member holds
// (8·codewords − 20 − 4 − count bits) / 8 bytes, a recovery symbol's share
// (8·codewords − 4 − count bits) / 8 − 23, and a member with recovery symbols the smaller.
TEST(SplitPlan, LargestVersionAndRecoverySymbols) {
    struct Case {
        const char* what;
        std::uint64_t length;
        int level, minVersion, maxVersion, recovery;
        GenerateStatus status;
        int total, version;
    };
    const Case cases[] = {
        {"one symbol of version 39 holds 2,809", 2809, 0, 0, 39, 0, GenerateStatus::Ok, 1, 0},
        {"a byte more: two of 1,405, version 27", 2810, 0, 0, 39, 0, GenerateStatus::Ok, 2, 27},
        {"version 20 holds 856 a member", 2954, 0, 0, 20, 0, GenerateStatus::Ok, 4, 19},
        {"16 of version 1 at H hold 80", 80, 3, 0, 1, 0, GenerateStatus::Ok, 16, 1},
        {"and not 81", 81, 3, 0, 1, 0, GenerateStatus::CapacityExceeded, 0, 0},
        {"-v raises the members up to the largest", 2954, 0, 20, 20, 0, GenerateStatus::Ok, 4, 20},
        {"with recovery a small file is a set of one", 100, 0, 0, 40, 2, GenerateStatus::Ok, 1, 6},
        {"one byte still needs room for the header", 1, 0, 0, 40, 1, GenerateStatus::Ok, 1, 2},
        {"one version-40 symbol's worth needs two", 2953, 0, 0, 40, 1, GenerateStatus::Ok, 2, 28},
        {"16 members of 2,930 with recovery", 46880, 0, 0, 40, 4, GenerateStatus::Ok, 16, 40},
        {"and not a byte more", 46881, 0, 0, 40, 4, GenerateStatus::CapacityExceeded, 0, 0},
        {"version 1 at H holds no recovery symbol", 10, 3, 0, 1, 1,
         GenerateStatus::CapacityExceeded, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SplitPlan plan =
            PlanSplit(c.length, c.level, c.minVersion, {c.maxVersion, c.recovery});
        EXPECT_EQ(plan.status, c.status);
        EXPECT_EQ(plan.total, c.total);
        EXPECT_EQ(plan.version, c.version);
        if (c.status == GenerateStatus::Ok) {
            EXPECT_EQ(plan.recovery, c.recovery);
            EXPECT_EQ(plan.Ordinary(), c.recovery == 0 && c.total == 1);
        }
    }
    EXPECT_EQ(LargestSetInput(0, {40, 1}), 46880u);
    EXPECT_EQ(LargestSetInput(3, {1, 0}), 80u);
    EXPECT_EQ(LargestSetInput(3, {1, 1}), 0u);
}

TEST(SplitPlan, ParityIsTheXorOfEveryByte) {
    const std::uint8_t bytes[] = {0x01, 0x02, 0x04, 0x80, 0xFF};
    EXPECT_EQ(MessageParity(bytes, 0), 0);
    EXPECT_EQ(MessageParity(bytes, 4), 0x87);
    EXPECT_EQ(MessageParity(bytes, 5), 0x78);
}

TEST(SplitPlan, HintGivesWhatSixteenSymbolsHoldAndWhatPackingDoes) {
    const JapaneseMessages japanese;
    const std::string atM = SplitCapacityHint(50000, 1, PackingOutlook::Unknown, 0);
    EXPECT_NE(atM.find("50000"), std::string::npos);
    EXPECT_NE(atM.find("37264"), std::string::npos);
    EXPECT_NE(atM.find("47216"), std::string::npos);
    EXPECT_NE(atM.find("--lha"), std::string::npos);
    const std::string atL = SplitCapacityHint(50000, 0, PackingOutlook::WouldFit, 12000);
    EXPECT_EQ(atL.find("レベル L なら"), std::string::npos);
    EXPECT_NE(atL.find("12000"), std::string::npos);
    EXPECT_NE(atL.find("収まります"), std::string::npos);
    const std::string packed = SplitCapacityHint(50000, 0, PackingOutlook::Packed, 0);
    EXPECT_NE(packed.find("LZH"), std::string::npos);
    EXPECT_EQ(packed.find("--lha"), std::string::npos);
    EXPECT_NE(SplitCapacityHint(90000, 0, PackingOutlook::WouldNotFit, 60000).find("収まりません"),
              std::string::npos);
    // The limits the user set, and what lifting each would hold.
    const std::string limited = SplitCapacityHint(20000, 0, PackingOutlook::Packed, 0, {20, 2});
    EXPECT_NE(limited.find("20 型 16 枚と回復用 2 枚に収まるのは"), std::string::npos) << limited;
    EXPECT_NE(limited.find("--max-version 40 なら 46880 バイト"), std::string::npos) << limited;
    EXPECT_NE(limited.find("--recovery 0 なら 13696 バイト"), std::string::npos) << limited;
}

}  // namespace
