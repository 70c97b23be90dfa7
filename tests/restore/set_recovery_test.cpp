// Restoring a set with members missing from its recovery symbols, as a restore assembles it:
// every choice of up to K lost symbols of small sets, random choices for 16 + K, and recovery
// symbols that are damaged, of another set or too few.
#include <gtest/gtest.h>

#include "japanese_messages.h"

#include <algorithm>
#include <random>

#include "file_test_support.h"
#include "generate_settings.h"
#include "restored_name.h"
#include "set_assembly.h"
#include "split_plan.h"
#include "symbol_set.h"

namespace {

struct WrittenSet {
    std::vector<std::uint8_t> message;
    SplitPlan plan{};
    std::vector<SetPiece> pieces;  // the data members, then the recovery symbols
};

// A set as --split --recovery writes it, as the pieces a reader gives back.
WrittenSet MakeSet(std::size_t length, unsigned seed, int level, int maxVersion, int recovery) {
    WrittenSet set;
    set.message = SeededBytes(length, seed);
    set.plan = PlanSplit(length, level, 0, {maxVersion, recovery});
    const std::string parity = std::to_string(MessageParity(set.message.data(), length));
    for (int position = 0; position < set.plan.total; ++position) {
        const SymbolShare share = set.plan.Share(position);
        set.pieces.push_back(
            {"m_QRCODE-" + std::to_string(100 + position + 1).substr(1) + ".png", position,
             set.plan.total, parity,
             std::vector<std::uint8_t>(set.message.begin() + share.offset,
                                       set.message.begin() + share.offset + share.length)});
    }
    const auto symbols = RecoverySymbolsOf(set.plan, set.message.data());
    for (int row = 0; row < recovery; ++row) {
        set.pieces.push_back(
            {"m_QRCODE-R" + std::to_string(row + 1) + ".png", -1, -1, "", symbols[row]});
    }
    return set;
}

std::vector<SetPiece> Without(const std::vector<SetPiece>& pieces, std::uint32_t lost) {
    std::vector<SetPiece> kept;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (((lost >> i) & 1) == 0) {
            kept.push_back(pieces[i]);
        }
    }
    return kept;
}

// Sets of 1 to 5 members (version 2 at most, so that a few hundred bytes make them) with 1 to
// 3 recovery symbols: every subset of at most K of the N + K symbols lost restores, in any
// order; one more lost is refused by its missing positions.
TEST(SetRecovery, EveryLossOfUpToKSymbolsOfSmallSetsRestores) {
    std::mt19937 random(5);
    int combinations = 0;
    for (int members = 1; members <= 5; ++members) {
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(testing::Message() << members << " + " << k);
            // Version 3 at L: a member holds 55 - 3 - 23 = 29 bytes beside a recovery symbol.
            const WrittenSet set = MakeSet(members * 29 - 3, members * 10 + k, 0, 3, k);
            ASSERT_EQ(set.plan.total, members);
            const int symbols = members + k;
            for (std::uint32_t lost = 0; lost < (1u << symbols); ++lost) {
                const int count = __builtin_popcount(lost);
                std::vector<SetPiece> kept = Without(set.pieces, lost);
                std::shuffle(kept.begin(), kept.end(), random);
                const AssembledSet joined = AssembleSet(kept);
                if (count <= k) {
                    ASSERT_TRUE(joined.complete) << "lost " << lost << ": " << joined.problems[0];
                    ASSERT_EQ(joined.message, set.message) << "lost " << lost;
                    ASSERT_TRUE(joined.problems.empty());
                    ++combinations;
                } else if ((lost & ((1u << members) - 1)) != 0) {  // a member among the lost
                    ASSERT_FALSE(joined.complete) << "lost " << lost;
                    ASSERT_TRUE(joined.message.empty());
                }
            }
        }
    }
    EXPECT_EQ(combinations, 350);  // the sum over N, K of C(N+K, 0) + ... + C(N+K, K)
}

// 16 members of version 40 at L with 1 to 4 recovery symbols: 200 random choices of exactly K
// lost symbols each restore, and of K + 1 lost, members among them, none does.
TEST(SetRecovery, RandomLossesOfSixteenPlusKRestore) {
    std::mt19937 random(16);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const WrittenSet set = MakeSet(46000, 100 + k, 0, 40, k);
        ASSERT_EQ(set.plan.total, 16);
        std::vector<int> order(16 + k);
        for (int i = 0; i < 16 + k; ++i) {
            order[i] = i;
        }
        for (int trial = 0; trial < 200; ++trial) {
            std::shuffle(order.begin(), order.end(), random);
            std::uint32_t lost = 0;
            for (int i = 0; i < k; ++i) {
                lost |= 1u << order[i];
            }
            const AssembledSet joined = AssembleSet(Without(set.pieces, lost));
            ASSERT_TRUE(joined.complete) << "lost " << lost;
            ASSERT_EQ(joined.message, set.message);
            lost |= 1u << (order[k] < 16 ? order[k] : order[0]);
            std::uint32_t more = lost;
            for (int i = 0; __builtin_popcount(more) <= k && i < 16; ++i) {
                more |= 1u << i;
            }
            EXPECT_FALSE(AssembleSet(Without(set.pieces, more)).complete) << "lost " << more;
        }
    }
}

// What a restore says, and does, with recovery symbols that cannot all be used.
TEST(SetRecovery, DamagedForeignAndTooFewRecoverySymbols) {
    const JapaneseMessages japanese;
    const WrittenSet set = MakeSet(300, 3, 0, 6, 2);  // 3 members of version 6 + R1, R2
    ASSERT_EQ(set.plan.total, 3);
    const SetPiece& r1 = set.pieces[3];
    const SetPiece& r2 = set.pieces[4];
    SetPiece damaged = r1;
    damaged.bytes[30] ^= 0x40;
    SetPiece newer = r2;
    newer.bytes[4] = 2;
    // Same size and parity, another message: the first byte swapped with the last of a member.
    WrittenSet other = MakeSet(300, 3, 0, 6, 2);
    std::swap(other.message[0], other.message[299]);
    other.message[1] ^= 1;
    other.message[2] ^= 1;
    const SetPiece foreign = [&] {
        SetPiece piece = other.pieces[3];
        piece.bytes = RecoverySymbolsOf(other.plan, other.message.data())[0];
        piece.image = "other-R1.png";
        return piece;
    }();
    const SetPiece otherSize = MakeSet(300, 9, 0, 4, 1).pieces.back();  // 6 members

    const struct {
        const char* what;
        std::vector<SetPiece> pieces;
        bool complete;
        std::vector<std::string> lines;  // problems when incomplete, else notes
    } cases[] = {
        {"complete: recovery symbols are not read",
         {set.pieces[0], set.pieces[1], set.pieces[2], damaged},
         true,
         {}},
        {"one damaged, the other used",
         {set.pieces[0], set.pieces[2], damaged, r2},
         true,
         {"m_QRCODE-R1.png: 回復用ＱＲコードが壊れています (長さか検査値が違います)",
          "2 of 3: 回復用ＱＲコードから補いました"}},
        {"only a damaged one",
         {set.pieces[0], set.pieces[2], damaged},
         false,
         {"2 of 3 missing",
          "m_QRCODE-R1.png: 回復用ＱＲコードが壊れています (長さか検査値が違います)",
          "この組の回復用ＱＲコードがありません"}},
        {"a later format",
         {set.pieces[0], set.pieces[2], newer},
         false,
         {"2 of 3 missing",
          "m_QRCODE-R2.png: 新しい形式 (2) の回復用ＱＲコードで、この版では使えません",
          "この組の回復用ＱＲコードがありません"}},
        {"of another message with the same size and parity",
         {set.pieces[0], set.pieces[2], foreign, r2},
         true,
         {"other-R1.png: 別の組の回復用ＱＲコードです (R1、枚数とパリティは同じで内容が違います)",
          "2 of 3: 回復用ＱＲコードから補いました"}},
        {"of another set, by its size",
         {set.pieces[0], set.pieces[2], otherSize},
         false,
         {"2 of 3 missing",
          "m_QRCODE-R1.png: 別の組の回復用ＱＲコードです (R1、6 枚組、パリティ " +
              std::to_string(MessageParity(SeededBytes(300, 9).data(), 300)) + ")",
          "この組の回復用ＱＲコードがありません"}},
        {"too few",
         {set.pieces[1], r1, r1},  // the same symbol twice counts once
         false,
         {"1 of 3 missing", "3 of 3 missing",
          "回復用ＱＲコードが 1 枚では、足りない 2 枚を補えません"}},
        {"no member at all: the recovery symbols name the set",
         {r2, r1},
         false,
         {"1 of 3 missing", "2 of 3 missing", "3 of 3 missing",
          "回復用ＱＲコードが 2 枚では、足りない 3 枚を補えません"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AssembledSet joined = AssembleSet(c.pieces);
        EXPECT_EQ(joined.complete, c.complete);
        if (c.complete) {
            EXPECT_EQ(joined.message, set.message);
            EXPECT_TRUE(joined.problems.empty());
            EXPECT_EQ(joined.notes, c.lines);
        } else {
            EXPECT_TRUE(joined.message.empty());
            EXPECT_EQ(joined.problems, c.lines);
        }
    }
}

// With every member lost, as many recovery symbols give the set back, named after the first
// recovery symbol's image; the rebuilt message is held to the CRC the recovery symbols carry.
TEST(SetRecovery, RecoverySymbolsAloneAndTheNameTheyGive) {
    const JapaneseMessages japanese;
    const WrittenSet set = MakeSet(50, 8, 0, 3, 2);  // 2 members + R1, R2
    ASSERT_EQ(set.plan.total, 2);
    const AssembledSet joined = AssembleSet({set.pieces[3], set.pieces[2]});
    ASSERT_TRUE(joined.complete) << joined.problems[0];
    EXPECT_EQ(joined.message, set.message);
    EXPECT_EQ(joined.firstImage, "m_QRCODE-R2.png");
    EXPECT_EQ(NameFromSetImageName(joined.firstImage), "m");
    EXPECT_EQ(NameFromSetImageName("dir/report.pdf_QRCODE-R16.png"), "report.pdf");
    EXPECT_EQ(NameFromSetImageName("report.pdf_QRCODE-R.png"), "");
    // A member held with a length the recovery symbols do not give is not patched up.
    SetPiece shorter = set.pieces[0];
    shorter.bytes.pop_back();
    const AssembledSet refused = AssembleSet({shorter, set.pieces[2]});
    EXPECT_FALSE(refused.complete);
    EXPECT_EQ(refused.problems.back(),
              "m_QRCODE-01.png: 1 / 2 の長さが回復用ＱＲコードの組と合いません");
}

}  // namespace
