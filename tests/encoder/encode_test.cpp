// The encode entry, the version search and the byte segment.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "encoder_test_support.h"

namespace {

// Drives Encode from its arguments down to single bits: the first tests check the version, symbol
// size, codewords, mask and refusals it yields, and the later ones call EncodeSegments,
// FindVersion and AppendBits directly. Encoders come filled with junk from NewDirtyEncoder, so a
// field that a call forgot to set shows up as a wrong value. The expected streams share one
// layout: a 4-bit mode, an 8- or 16-bit count, the bytes, a terminator and then pads.
const std::uint8_t abc[] = {0x61, 0x62, 0x63};

// Copies just the codewords that belong to this version and level, because the array has room for
// the largest symbol. Both arguments index versionTable unchecked, so they must be in range.
std::vector<std::uint8_t> DataCodewords(const SymbolEncoder& e, int version, int level) {
    const int capacity = versionTable[version].dataCapacity[level];
    return std::vector<std::uint8_t>(e.dataCodewords, e.dataCodewords + capacity);
}

// The stream with its mode, count and bytes, then the terminator and the alternating pads.
std::vector<std::uint8_t> WithPads(std::vector<std::uint8_t> stream, int capacity) {
    // Pads start with 0xEC wherever the stream ends: five stream bytes in a capacity of 16 get
    // eleven pads, the last one 0xEC again. A stream already at capacity gets none.
    for (int pad = 0; static_cast<int>(stream.size()) < capacity; pad ^= 1) {
        stream.push_back(pad == 0 ? 0xEC : 0x11);
    }
    return stream;
}

// The 4-bit mode shifts every later byte by half a codeword. Mode 0100, count 00000011 and 0x61
// give 0x40, 0x36 and the high half of 0x16; the low half of 0x63 shares 0x30 with the four zero
// bits of the terminator.
TEST(EncoderEncode, AbcDataCodewords) {
    const struct {
        int level;
        int requestedVersion;
        int version;
        std::vector<std::uint8_t> stream;
    } cases[] = {
        {ErrorCorrectionLevel::M, 0, 1, {0x40, 0x36, 0x16, 0x26, 0x30}},
        {ErrorCorrectionLevel::L, 0, 1, {0x40, 0x36, 0x16, 0x26, 0x30}},
        // A 16-bit count from version 10 on.
        {ErrorCorrectionLevel::M, 20, 20, {0x40, 0x00, 0x36, 0x16, 0x26, 0x30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << " request " << c.requestedVersion);
        auto e = NewDirtyEncoder();
        // The third argument lets the encoder go above the requested version, and mask -1 leaves
        // the mask to it.
        ASSERT_EQ(e->Encode(c.level, c.requestedVersion, 1, -1, abc, 3), 1);
        EXPECT_EQ(e->version, c.version);
        EXPECT_EQ(e->symbolSize, 4 * c.version + 17);
        const int capacity = versionTable[c.version].dataCapacity[c.level];
        EXPECT_EQ(DataCodewords(*e, c.version, c.level), WithPads(c.stream, capacity));
    }
    // The literal example, pads spelled out.
    auto e = NewDirtyEncoder();
    // Written out by hand, this case depends on neither WithPads nor the capacity table for its
    // expected bytes: a wrong table entry would change the length of the compared vector.
    ASSERT_EQ(e->Encode(ErrorCorrectionLevel::M, 0, 1, -1, abc, 3), 1);
    EXPECT_EQ(DataCodewords(*e, 1, ErrorCorrectionLevel::M),
              (std::vector<std::uint8_t>{0x40, 0x36, 0x16, 0x26, 0x30, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                                         0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC}));
}

// The limits follow from the bit count. At level L, version 1 holds 19 codewords, or 152 bits: 17
// bytes take 4 + 8 + 136 = 148 and the terminator fills the rest. At version 40, 2953 bytes take 4
// + 16 + 23624 = 23644 of 23648 bits.
TEST(EncoderEncode, VersionFoundForLength) {
    const struct {
        int level;
        int length;
        int version;  // 0: does not fit
    } cases[] = {
        // Exactly full without a pad codeword, then one byte more.
        {ErrorCorrectionLevel::L, 17, 1},
        {ErrorCorrectionLevel::L, 18, 2},
        // The ends of the version groups: the count indicator grows at version 10.
        {ErrorCorrectionLevel::L, 230, 9},
        {ErrorCorrectionLevel::L, 231, 10},
        {ErrorCorrectionLevel::L, 1367, 26},
        {ErrorCorrectionLevel::L, 1368, 27},
        // The largest inputs, and one byte more.
        {ErrorCorrectionLevel::L, 2953, 40},
        {ErrorCorrectionLevel::L, 2954, 0},
        {ErrorCorrectionLevel::M, 2331, 40},
        {ErrorCorrectionLevel::M, 2332, 0},
        {ErrorCorrectionLevel::Q, 1663, 40},
        {ErrorCorrectionLevel::Q, 1664, 0},
        {ErrorCorrectionLevel::H, 1273, 40},
        {ErrorCorrectionLevel::H, 1274, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.length << " bytes");
        // From three bytes on the data begins with 0x00, so an encoder that measured it as a
        // string would see length 0 and fail here.
        const auto data = SeededBytes(c.length, 7);
        auto e = NewDirtyEncoder();
        const int ok = e->Encode(c.level, 0, 1, 0, data.data(), c.length);
        EXPECT_EQ(ok, c.version != 0 ? 1 : 0);
        if (ok == 1) {
            EXPECT_EQ(e->version, c.version);
        }
    }
}

TEST(EncoderEncode, FullVersionHoldsNoPadCodeword) {
    const auto data = SeededBytes(17, 3);
    auto e = NewDirtyEncoder();
    ASSERT_EQ(e->Encode(ErrorCorrectionLevel::L, 0, 1, 0, data.data(), 17), 1);
    // Mode and count in the first byte and a half, the data after them, then the terminator.
    EXPECT_EQ(e->dataCodewords[0], 0x41);
    // The count 17 is 0x11: its high half completes 0x41 and its low half is the 0x10 here.
    EXPECT_EQ(e->dataCodewords[1], 0x10 | (data[0] >> 4));
    // The last data byte is 0xFF, so this codeword is 0xF0, its zero half being the terminator.
    EXPECT_EQ(e->dataCodewords[18], static_cast<std::uint8_t>(data[16] << 4));
    // After Encode the bit count includes the terminator, 148 + 4 here, whereas EncodeSegments
    // alone leaves it out.
    EXPECT_EQ(e->bitCount, 8 * 19);
}

// With autoExtend 0 a request that is too small is refused, not raised; with 1 it is a lower
// bound. Raising from 9 to 10 also widens the count field, so the stream has to be built again for
// the new group.
TEST(EncoderEncode, RequestedVersionAndAutoExtend) {
    const auto data = SeededBytes(231, 11);
    const struct {
        int requestedVersion;
        int autoExtend;
        int length;
        int result;
        int version;
    } cases[] = {
        {9, 0, 231, 0, 0},                     // needs version 10
        {9, 1, 231, 1, 10},                    // raised into the next group
        {12, 0, 231, 1, 12},                   // room to spare: the request stands
        {5, 0, 3, 1, 5},     {0, 0, 3, 1, 1},  // 0 asks for the smallest, whatever autoExtend says
        {40, 0, 231, 1, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << c.requestedVersion << " extend "
                                        << c.autoExtend << ", " << c.length << " bytes");
        auto e = NewDirtyEncoder();
        EXPECT_EQ(e->Encode(ErrorCorrectionLevel::L, c.requestedVersion, c.autoExtend, 0,
                            data.data(), c.length),
                  c.result);
        if (c.result == 1) {
            EXPECT_EQ(e->version, c.version);
            EXPECT_EQ(e->symbolSize, 4 * c.version + 17);
        }
    }
}

// The 0x64 behind the NUL must not reach the symbol. The explicit length 3 gives the reference
// that lengths 0 and -1 have to match.
TEST(EncoderEncode, LengthZeroOrLessReadsATerminatedString) {
    const std::uint8_t terminated[] = {0x61, 0x62, 0x63, 0x00, 0x64};
    auto byLength = NewDirtyEncoder();
    ASSERT_EQ(byLength->Encode(ErrorCorrectionLevel::M, 0, 1, -1, terminated, 3), 1);
    for (int length : {0, -1}) {
        auto e = NewDirtyEncoder();
        ASSERT_EQ(e->Encode(ErrorCorrectionLevel::M, 0, 1, -1, terminated, length), 1);
        EXPECT_EQ(e->bitCount, byLength->bitCount);
        // Both records started with the same junk, so the whole matrix can be compared, including
        // any part outside the symbol.
        EXPECT_EQ(std::memcmp(e->modules, byLength->modules, sizeof e->modules), 0);
    }
    // An empty string is refused, not encoded as a symbol with count 0.
    const std::uint8_t empty[] = {0x00};
    auto e = NewDirtyEncoder();
    EXPECT_EQ(e->Encode(ErrorCorrectionLevel::M, 0, 1, -1, empty, 0), 0);
    EXPECT_EQ(e->Encode(ErrorCorrectionLevel::M, 0, 1, -1, empty, -5), 0);
}

// Each row breaks one argument and keeps the others valid, so a refusal points to that argument.
// The valid ranges are 0 to 3 for the level, 0 to 40 for the version and -1 to 7 for the mask.
TEST(EncoderEncode, RefusesArgumentsOutsideTheTables) {
    const struct {
        int level;
        int requestedVersion;
        int maskPattern;
        const std::uint8_t* data;
    } cases[] = {
        {-1, 0, -1, abc}, {4, 0, -1, abc}, {0, -1, -1, abc},    {0, 41, -1, abc},
        {0, 0, -2, abc},  {0, 0, 8, abc},  {0, 0, -1, nullptr},
    };
    for (const auto& c : cases) {
        auto e = NewDirtyEncoder();
        EXPECT_EQ(e->Encode(c.level, c.requestedVersion, 1, c.maskPattern, c.data, 3), 0)
            << c.level << " " << c.requestedVersion << " " << c.maskPattern;
    }
}

TEST(EncoderEncode, MaskPatternPrescribedOrChosen) {
    auto e = NewDirtyEncoder();
    ASSERT_EQ(e->Encode(ErrorCorrectionLevel::M, 0, 1, 5, abc, 3), 1);
    EXPECT_EQ(e->maskPattern, 5);
    // The same record is encoded again, and the field must hold the mask in use, not the -1 that
    // asked for a choice.
    ASSERT_EQ(e->Encode(ErrorCorrectionLevel::M, 0, 1, -1, abc, 3), 1);
    EXPECT_GE(e->maskPattern, 0);
    EXPECT_LE(e->maskPattern, 7);
}

TEST(EncoderByteSegment, StreamPerVersionGroup) {
    auto e = NewDirtyEncoder();
    ASSERT_EQ(e->EncodeSegments(abc, 3, VersionGroup::Medium), 1);
    // 4 + 16 + 24 bits; the Small group below needs 8 fewer for its count.
    EXPECT_EQ(e->bitCount, 44);
    // A second pass clears the first one completely, even where it was longer.
    ASSERT_EQ(e->EncodeSegments(abc, 3, VersionGroup::Small), 1);
    EXPECT_EQ(e->bitCount, 36);
    const std::uint8_t expected[] = {0x40, 0x36, 0x16, 0x26, 0x30, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(e->dataCodewords, expected, sizeof expected), 0);
    // The junk filling has to be gone as well, right to the end of the array.
    for (std::size_t i = sizeof expected; i < sizeof e->dataCodewords; ++i) {
        ASSERT_EQ(e->dataCodewords[i], 0) << i;
    }

    // Digits stay bytes: 4 + 8 + 10 * 8 bits, no numeric segment.
    const std::uint8_t digits[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    ASSERT_EQ(e->EncodeSegments(digits, 10, VersionGroup::Small), 1);
    EXPECT_EQ(e->bitCount, 92);
    EXPECT_EQ(e->dataCodewords[1], 0xA3);  // count 10, then the high half of '0' (0x30)
}

// One byte above the limit needs 4 + 16 + 23632 = 23652 bits, over the 23648 of the buffer, which
// fails with a bit count of -1. The narrower count saves the 8 bits that make it fit.
TEST(EncoderByteSegment, StreamCapacity) {
    const auto data = SeededBytes(2954, 5);
    auto e = NewDirtyEncoder();
    ASSERT_EQ(e->EncodeSegments(data.data(), 2953, VersionGroup::Large), 1);
    EXPECT_EQ(e->bitCount, 23644);
    EXPECT_EQ(e->EncodeSegments(data.data(), 2954, VersionGroup::Large), 0);
    EXPECT_EQ(e->bitCount, -1);
    // With the 8-bit count the same bytes fit the buffer, just no version of the group.
    EXPECT_EQ(e->EncodeSegments(data.data(), 2954, VersionGroup::Small), 1);
    EXPECT_EQ(e->bitCount, 23644);
    // Neither EncodeSegments nor FindVersion is passed a level, so without this line the field
    // would still hold junk.
    e->level = ErrorCorrectionLevel::L;
    EXPECT_EQ(e->FindVersion(0, data.data(), 2954), 0);
}

// AppendBits takes a bit position, a value and a count, and returns the next position. It returns
// -1 when the bits would pass 23648, and a position of -1 stays -1, so an earlier failure carries
// through a chain of calls.
TEST(EncoderByteSegment, AppendBitsAtTheEndOfTheBuffer) {
    auto e = NewDirtyEncoder();
    // Needed for the last check, which reads a whole byte of which only four bits are written.
    std::memset(e->dataCodewords, 0, sizeof e->dataCodewords);
    EXPECT_EQ(e->AppendBits(-1, 1, 1), -1);
    EXPECT_EQ(e->AppendBits(23648 - 16, 0xFFFF, 16), 23648);
    EXPECT_EQ(e->dataCodewords[2954], 0xFF);
    EXPECT_EQ(e->dataCodewords[2955], 0xFF);
    EXPECT_EQ(e->AppendBits(23648, 1, 1), -1);
    // Eight bits would still fit here; the ninth would end at 23649.
    EXPECT_EQ(e->AppendBits(23640, 0x1FF, 9), -1);
    // Only the low `count` bits of the value are written, most significant first.
    EXPECT_EQ(e->AppendBits(3, 0xFFF5, 4), 7);
    // The low half of 0xFFF5 is 0101; placed at bits 3 to 6 it gives 0000 1010.
    EXPECT_EQ(e->dataCodewords[0], 0x0A);
}

}  // namespace
