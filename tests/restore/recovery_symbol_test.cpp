// Recovery symbols: their bytes laid out as documented, every damage refused, and the erasure
// code held to the documented formula with a field multiplication of its own, here.
#include "recovery_symbol.h"

#include <gtest/gtest.h>

#include <random>

#include "erasure_code.h"
#include "file_test_support.h"
#include "generate_settings.h"
#include "split_plan.h"
#include "symbol_set.h"

namespace {

// GF(256) with x^8 + x^4 + x^3 + x^2 + 1, multiplied bit by bit: no table of the program's.
std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
    // Shift and add: `shifted` is a times x^bit, and XOR, the addition of this field, collects it
    // wherever b has that bit. Both are ints so that bit 8 survives the shift until 0x11D, the
    // polynomial, takes it away. For 0x80 times 2, shifted becomes 0x100, then 0x1D, which is the
    // product.
    int product = 0;
    int shifted = a;
    for (int bit = 0; bit < 8; ++bit) {
        if (b & (1 << bit)) {
            product ^= shifted;
        }
        shifted <<= 1;
        if (shifted & 0x100) {
            shifted ^= 0x11D;
        }
    }
    return static_cast<std::uint8_t>(product);
}

// Tries every nonzero element, which is slow but shares nothing with the code under test. Only a =
// 0 has no inverse and gives 0; the one caller passes values from 16 to 31.
std::uint8_t InverseBySearch(std::uint8_t a) {
    for (int x = 1; x < 256; ++x) {
        if (Multiply(a, static_cast<std::uint8_t>(x)) == 1) {
            return static_cast<std::uint8_t>(x);
        }
    }
    return 0;
}

TEST(RecoverySymbol, BytesAreLaidOutAsDocumented) {
    RecoveryHeader header;
    header.dataCount = 7;
    header.recoveryCount = 3;
    header.row = 2;
    header.parity = 0xA5;
    header.messageLength = 0x00012345;
    header.messageCrc = 0xDEADBEEF;
    const std::vector<std::uint8_t> share(10653, 0x5A);  // 0x12345 / 7, rounded up
    const std::vector<std::uint8_t> bytes = RecoverySymbolBytes(header, share);
    // 19 header bytes, the share, and 4 bytes of checksum: 10676 here.
    ASSERT_EQ(bytes.size(), 19u + share.size() + 4u);
    // After the letters come the format number 1, the four one-byte fields, length and CRC of the
    // message in four bytes each, and the share's length in two, most significant byte first:
    // 10653 is 0x299D.
    const std::vector<std::uint8_t> start{'V',  'R',  'E',  'C',  1,    7,    3,
                                          2,    0xA5, 0x00, 0x01, 0x23, 0x45, 0xDE,
                                          0xAD, 0xBE, 0xEF, 0x29, 0x9D};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 19), start);
    EXPECT_EQ(bytes[19], 0x5A);
    // The checksum is the CRC-32 of zlib and PNG: "123456789" gives CBF43926.
    EXPECT_EQ(Crc32(BytesOf("123456789")), 0xCBF43926u);
    // The checksum covers header and share, everything but itself.
    const std::uint32_t crc = Crc32(std::span(bytes).first(bytes.size() - 4));
    const std::size_t at = bytes.size() - 4;
    EXPECT_EQ((std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                  (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3],
              crc);

    RecoveryHeader read;
    std::span<const std::uint8_t> readShare;
    ASSERT_EQ(ReadRecoverySymbol(bytes, read, readShare), RecoveryRead::Read);
    EXPECT_EQ(read.dataCount, 7);
    EXPECT_EQ(read.recoveryCount, 3);
    EXPECT_EQ(read.row, 2);
    EXPECT_EQ(read.parity, 0xA5);
    EXPECT_EQ(read.messageLength, 0x12345u);
    EXPECT_EQ(read.messageCrc, 0xDEADBEEFu);
    // The header written above never sets shareLength; the value comes from the share passed with
    // it.
    EXPECT_EQ(read.shareLength, 10653u);
    EXPECT_TRUE(std::equal(readShare.begin(), readShare.end(), share.begin(), share.end()));
}

// Any changed byte, a cut or a longer symbol is refused; so are fields that contradict each
// other even under a right checksum, and a later format is told apart.
TEST(RecoverySymbol, DamageIsRefused) {
    RecoveryHeader header{3, 2, 1, 0x11, 100, 0x01020304, 0};
    const std::vector<std::uint8_t> share = SeededBytes(34, 5);  // 100 / 3, rounded up
    const std::vector<std::uint8_t> good = RecoverySymbolBytes(header, share);
    RecoveryHeader read;
    std::span<const std::uint8_t> readShare;
    ASSERT_EQ(ReadRecoverySymbol(good, read, readShare), RecoveryRead::Read);
    // The first four bytes are left out: they mark a recovery symbol, and input without that mark
    // is answered with NotRecovery instead of Damaged.
    for (std::size_t at = 4; at < good.size(); ++at) {
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<std::uint8_t> damaged = good;
            damaged[at] ^= flip;
            const RecoveryRead result = ReadRecoverySymbol(damaged, read, readShare);
            // Byte 4 is the format number, 1. Flipping with 0x80 or 0xFF gives 0x81 or 0xFE, a
            // later format; flipping with 0x01 gives 0, which is no format and counts as damage.
            if (at == 4 && (damaged[4] > 1)) {
                EXPECT_EQ(result, RecoveryRead::NewerFormat) << at;
            } else {
                EXPECT_EQ(result, RecoveryRead::Damaged) << at << " " << int{flip};
            }
        }
    }
    // Shorter than the mark, the mark alone, 23 bytes (header and checksum with no share), and one
    // byte short of the whole. The short ones may be answered either way, so the test only demands
    // that none is read.
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{23}, good.size() - 1}) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + length);
        EXPECT_NE(ReadRecoverySymbol(cut, read, readShare), RecoveryRead::Read) << length;
    }
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(ReadRecoverySymbol(longer, read, readShare), RecoveryRead::Damaged);
    EXPECT_EQ(ReadRecoverySymbol(BytesOf("VRE"), read, readShare), RecoveryRead::NotRecovery);
    EXPECT_EQ(ReadRecoverySymbol(BytesOf("hello, world"), read, readShare),
              RecoveryRead::NotRecovery);

    // Sound checksums over unsound fields.
    const struct {
        // Each row breaks a single rule where it can: 100 bytes over 17 members do give shares of
        // 6, and 2 bytes over 3 members do give shares of 1, so the share length cannot be the
        // reason for refusal. With two recovery symbols the rows are 0 and 1, and 3 shares of 33
        // hold only 99 of 100 bytes.
        const char* what;
        RecoveryHeader header;
        std::size_t shareLength;
    } unsound[] = {
        {"no data members", {0, 2, 1, 0, 100, 0, 0}, 34},
        {"17 data members", {17, 2, 1, 0, 100, 0, 0}, 6},
        {"no recovery symbols", {3, 0, 0, 0, 100, 0, 0}, 34},
        {"a row past the count", {3, 2, 2, 0, 100, 0, 0}, 34},
        {"a share the length does not give", {3, 2, 1, 0, 100, 0, 0}, 33},
        {"fewer bytes than members", {3, 2, 1, 0, 2, 0, 0}, 1},
    };
    for (const auto& c : unsound) {
        const std::vector<std::uint8_t> bytes =
            RecoverySymbolBytes(c.header, std::vector<std::uint8_t>(c.shareLength, 1));
        EXPECT_EQ(ReadRecoverySymbol(bytes, read, readShare), RecoveryRead::Damaged) << c.what;
    }
    std::vector<std::uint8_t> newer = good;
    // The checksum is left as it was and no longer fits, so the format number must be judged
    // before the checksum.
    newer[4] = 2;
    EXPECT_EQ(ReadRecoverySymbol(newer, read, readShare), RecoveryRead::NewerFormat);
}

// Recovery share j is the sum over members i of share_i / ((16 + j) XOR i), byte by byte, the
// shorter shares padded with zeros: computed here with the bitwise field.
TEST(RecoverySymbol, SharesFollowTheDocumentedCauchyRows) {
    // 871 bytes do not divide by 16, so the shares cannot all be equally long and the zero padding
    // is put to use.
    const std::vector<std::uint8_t> message =
        SeededBytes(16 * 54 + 7, 11);  // 55 bytes a member at version 4
    const SplitPlan plan = PlanSplit(message.size(), 0, 0, {4, 16});
    ASSERT_EQ(plan.status, GenerateStatus::Ok);
    ASSERT_EQ(plan.total, 16);
    const std::vector<std::vector<std::uint8_t>> symbols = RecoverySymbolsOf(plan, message.data());
    ASSERT_EQ(symbols.size(), 16u);
    // The first share is taken as the longest; every recovery share has its length.
    const std::size_t shareLength = plan.Share(0).length;
    for (int row = 0; row < 16; ++row) {
        RecoveryHeader header;
        std::span<const std::uint8_t> share;
        ASSERT_EQ(ReadRecoverySymbol(symbols[row], header, share), RecoveryRead::Read);
        EXPECT_EQ(header.row, row);
        EXPECT_EQ(header.messageCrc, Crc32(message));
        ASSERT_EQ(share.size(), shareLength);
        std::vector<std::uint8_t> expected(shareLength, 0);
        for (int member = 0; member < plan.total; ++member) {
            // 16 + row has bit 4 set and member does not, so the XOR lies between 16 and 31 and
            // always has an inverse. Row 2 and member 3 give 18 XOR 3 = 17. Within a row no two
            // members share a coefficient.
            const std::uint8_t c = InverseBySearch(static_cast<std::uint8_t>((16 + row) ^ member));
            const SymbolShare piece = plan.Share(member);
            // Stopping at the piece's own length is the zero padding: a product with zero would
            // add nothing to the sum.
            for (std::size_t b = 0; b < piece.length; ++b) {
                expected[b] ^= Multiply(c, message[piece.offset + b]);
            }
        }
        EXPECT_TRUE(std::equal(share.begin(), share.end(), expected.begin())) << row;
    }
}

// The code alone: any choice of lost shares up to the recovery count comes back, for every
// set of up to 6 members with up to 4 recovery shares (each subset of the N + K shares).
TEST(ErasureCode, EveryLossUpToTheRecoveryCountIsRebuilt) {
    // A fixed seed, so a failing combination comes back on the next run.
    std::mt19937 random(23);
    int tried = 0;
    for (int n = 1; n <= 6; ++n) {
        for (int k = 1; k <= 4; ++k) {
            const std::size_t length = 5 + static_cast<std::size_t>(n);
            std::vector<std::vector<std::uint8_t>> data;
            std::vector<std::span<const std::uint8_t>> views;
            for (int i = 0; i < n; ++i) {
                // Members from the third on are one byte shorter than `length`, as in a split that
                // does not come out even.
                data.push_back(SeededBytes(length - (i >= 2 ? 1 : 0), random()));
                // The view stays good while `data` grows: moving the inner vectors to a larger
                // block keeps their buffers where they are.
                views.emplace_back(data.back());
            }
            std::vector<std::vector<std::uint8_t>> recovery;
            for (int j = 0; j < k; ++j) {
                recovery.push_back(erasure_code::RecoveryShare(views, j, length));
            }
            // One bit per share, the n data members first and then the k recovery shares. With n =
            // 3 and k = 2, lost = 0b01010 takes away member 1 and recovery share 0.
            for (unsigned lost = 0; lost < (1u << (n + k)); ++lost) {
                // With more than k gone, fewer than n shares are left, too few to determine n
                // members. Losing nothing is tried as well.
                if (__builtin_popcount(lost) > k) {
                    continue;
                }
                std::vector<erasure_code::HeldShare> held;
                std::vector<std::int32_t> missing;
                for (int i = 0; i < n + k; ++i) {
                    const bool gone = (lost >> i) & 1;
                    // A lost data member has to be rebuilt, a lost recovery share is simply
                    // absent, and whatever survives is held under its index within its own group.
                    if (i < n && gone) {
                        missing.push_back(i);
                    } else if (!gone) {
                        held.push_back(
                            {i >= n, i < n ? i : i - n, i < n ? views[i] : recovery[i - n]});
                    }
                }
                std::vector<std::vector<std::uint8_t>> rebuilt;
                ASSERT_TRUE(erasure_code::RebuildShares(n, length, held, missing, rebuilt))
                    << n << "+" << k << " lost " << lost;
                for (std::size_t m = 0; m < missing.size(); ++m) {
                    std::vector<std::uint8_t> expected = data[missing[m]];
                    // Rebuilt shares come back at the full length, so a shorter member is compared
                    // with its zero padding added.
                    expected.resize(length, 0);
                    ASSERT_EQ(rebuilt[m], expected) << n << "+" << k << " lost " << lost;
                }
                ++tried;
            }
        }
    }
    // Guards against a loop that skips every combination and passes without testing any.
    EXPECT_GT(tried, 0);
    // One loss more than there are recovery shares cannot be made good.
    const std::vector<std::uint8_t> a = BytesOf("abc");
    const std::vector<std::span<const std::uint8_t>> one{a, a};
    const std::vector<std::uint8_t> r = erasure_code::RecoveryShare(one, 0, 3);
    // Two held shares for two members, yet both are row 0: one equation for two unknowns. Counting
    // the shares is not enough, and the rebuild has to report failure.
    const erasure_code::HeldShare onlyRecovery[] = {{true, 0, r}, {true, 0, r}};
    const std::int32_t both[] = {0, 1};
    std::vector<std::vector<std::uint8_t>> rebuilt;
    EXPECT_FALSE(erasure_code::RebuildShares(2, 3, onlyRecovery, both, rebuilt));
}

}  // namespace
