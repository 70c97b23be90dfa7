// The worked vectors of the LZH format: CRC-16 values, the MS-DOS time, the
// -lh5- block of the "abracadabra" example bit for bit, and whole archives
// as the three extractors were seen to accept them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "archiver_test_support.h"
#include "crc16.h"
#include "lh5_block.h"
#include "lh5_encoder.h"
#include "lzh_header.h"
#include "lzh_test_reader.h"
#include "unlha.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using archiver_test::ReadFileBytes;
using archiver_test::ScratchFolder;
using archiver_test::WriteFileBytes;

// String iterators do not convert to bytes, so the braces choose the range constructor: one
// element per character, without a terminator.
Bytes BytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

constexpr std::time_t kExampleTime = 1767323046;  // 2026-01-02 03:04:06 UTC
// 36 bytes long: three words of 11, two blanks and the newline. The compressed header vectors
// carry this as 0x24.
const std::string kAbracadabra = "abracadabra abracadabra abracadabra\n";

// DOS times are local; the vectors are for UTC.
class ArchiverFormat : public ::testing::Test {
  protected:
    // Runs before each test of the fixture, so the zone that the DOS time test leaves at Tokyo
    // does not reach the next one. tzset makes the C library take up the changed variable.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST(ArchiverCrc16, MatchesTheCheckValues) {
    const struct {
        std::string input;
        std::uint16_t crc;
    } cases[] = {
        {"", 0x0000},           {"a", 0xE8C1}, {"123456789", 0xBB3D}, {"hello world\n", 0x9778},
        {kAbracadabra, 0x8C13},
    };
    for (const auto& c : cases) {
        const Bytes bytes = BytesOf(c.input);
        EXPECT_EQ(ComputeCrc16(bytes.data(), bytes.size()), c.crc) << c.input;
        // Fed in two pieces, as the archiver reads a file.
        Crc16 crc;
        // Halving rounds down: "123456789" is fed as 4 and 5 bytes, "a" as 0 and 1, and the empty
        // input as two empty pieces, which must leave the value at 0.
        crc.Update(bytes.data(), bytes.size() / 2);
        crc.Update(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
        EXPECT_EQ(crc.value(), c.crc) << c.input;
    }
    const Bytes random = archiver_test::RandomBytes(5000, 7);
    // Longer input with many more byte values than the short strings, compared with a separate
    // reference function because no published value exists for it.
    EXPECT_EQ(ComputeCrc16(random.data(), random.size()), ReferenceCrc16(random));
}

TEST_F(ArchiverFormat, DosTimeIsLocalWithTwoSecondSteps) {
    // The high half is the date: (2026 - 1980) << 9 | 1 << 5 | 2 = 0x5C22. The low half is the
    // time: 3 << 11 | 4 << 5 | 6 / 2 = 0x1883.
    EXPECT_EQ(DosDateTime(kExampleTime), 0x5C221883u);
    EXPECT_EQ(DosDateTime(kExampleTime + 1), 0x5C221883u);  // 2-second resolution
    // Year 0, month 1 and day 1 make 0x0021, with a time of zero. Months and days count from 1, so
    // an all-zero date would not be valid.
    EXPECT_EQ(DosDateTime(0), 0x00210000u);                 // before 1980: 1980-01-01
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    // Nine hours later on the same day: the date half stays 0x5C22 and only the hour changes, 12
    // << 11 = 0x6000.
    EXPECT_EQ(DosDateTime(kExampleTime), 0x5C226083u);  // 12:04:06 in Tokyo
}

// Sizes and checksum are taken as given and not worked out from data, so a header can be tested
// without running the encoder. The time is the same for every vector.
LzhMember HelloMember(LzhMethod method, std::uint32_t compressedSize, std::uint32_t originalSize,
                      std::uint16_t crc, const std::string& name) {
    LzhMember member;
    member.name = name;
    member.method = method;
    member.compressedSize = compressedSize;
    member.originalSize = originalSize;
    member.modified = kExampleTime;
    member.crc = crc;
    return member;
}

// The closing zero byte stands where the next header would begin and marks the end of the archive.
Bytes Archive(const Bytes& header, const Bytes& data) {
    Bytes archive = header;
    archive.insert(archive.end(), data.begin(), data.end());
    archive.push_back(0x00);
    return archive;
}

// The §10 stream: 23 bytes for the 11 symbols of kAbracadabra.
const Bytes kAbracadabraStream = {0x00, 0x0B, 0x38, 0x69, 0x69, 0x45, 0x73, 0xC0,
                                  0x06, 0x05, 0x9E, 0x9D, 0x48, 0x7A, 0x77, 0xAA,
                                  0x00, 0x24, 0xE6, 0x78, 0xA2, 0xDB, 0x78};

TEST_F(ArchiverFormat, StoredHeadersAtLevelsZeroAndTwo) {
    // The first byte, 0x1B = 27, leaves out itself and the checksum byte after it, so the header
    // is 29 bytes. The time is the DOS value 0x5C221883, low byte first.
    const Bytes level0 = {0x1B, 0xB2, 0x2D, 0x6C, 0x68, 0x30, 0x2D, 0x0C, 0x00, 0x00, 0x00,
                          0x0C, 0x00, 0x00, 0x00, 0x83, 0x18, 0x22, 0x5C, 0x20, 0x00, 0x05,
                          0x61, 0x2E, 0x74, 0x78, 0x74, 0x78, 0x97, 0x68, 0x65, 0x6C, 0x6C,
                          0x6F, 0x20, 0x77, 0x6F, 0x72, 0x6C, 0x64, 0x0A, 0x00};
    // The first two bytes give the whole header, 0x0027 = 39: 34 fixed bytes and 5 of name. A6 35
    // 57 69 is kExampleTime in seconds, low byte first. The name sits in an extended header of 2 +
    // 1 + 5 = 8 bytes.
    const Bytes level2 = {0x27, 0x00, 0x2D, 0x6C, 0x68, 0x30, 0x2D, 0x0C, 0x00, 0x00, 0x00,
                          0x0C, 0x00, 0x00, 0x00, 0xA6, 0x35, 0x57, 0x69, 0x20, 0x02, 0x78,
                          0x97, 0x55, 0x05, 0x00, 0x00, 0xCB, 0x0E, 0x08, 0x00, 0x01, 0x61,
                          0x2E, 0x74, 0x78, 0x74, 0x00, 0x00, 0x68, 0x65, 0x6C, 0x6C, 0x6F,
                          0x20, 0x77, 0x6F, 0x72, 0x6C, 0x64, 0x0A, 0x00};
    const LzhMember member = HelloMember(LzhMethod::Stored, 12, 12, 0x9778, "a.txt");
    const Bytes data = BytesOf("hello world\n");
    EXPECT_EQ(Archive(BuildMemberHeaderAtLevel(member, 0), data), level0);
    EXPECT_EQ(Archive(BuildMemberHeaderAtLevel(member, 2), data), level2);
    // Level 2 is what the archiver writes: its time is Unix time, right in every zone.
    EXPECT_EQ(BuildMemberHeader(member), BuildMemberHeaderAtLevel(member, 2));
}

TEST_F(ArchiverFormat, CompressedHeadersAtLevelsZeroAndTwo) {
    // 23 is the length of kAbracadabraStream and 36 that of its text. The 6-byte name makes the
    // level 2 header 34 + 6 = 40 bytes, hence its leading 0x28.
    const LzhMember member = HelloMember(LzhMethod::Lh5, 23, 36, 0x8C13, "ex.txt");
    const Bytes level0Header = {0x1C, 0xE7, 0x2D, 0x6C, 0x68, 0x35, 0x2D, 0x17, 0x00, 0x00,
                                0x00, 0x24, 0x00, 0x00, 0x00, 0x83, 0x18, 0x22, 0x5C, 0x20,
                                0x00, 0x06, 0x65, 0x78, 0x2E, 0x74, 0x78, 0x74, 0x13, 0x8C};
    const Bytes level2Header = {0x28, 0x00, 0x2D, 0x6C, 0x68, 0x35, 0x2D, 0x17, 0x00, 0x00,
                                0x00, 0x24, 0x00, 0x00, 0x00, 0xA6, 0x35, 0x57, 0x69, 0x20,
                                0x02, 0x13, 0x8C, 0x55, 0x05, 0x00, 0x00, 0xC4, 0xF5, 0x09,
                                0x00, 0x01, 0x65, 0x78, 0x2E, 0x74, 0x78, 0x74, 0x00, 0x00};
    EXPECT_EQ(BuildMemberHeaderAtLevel(member, 0), level0Header);
    EXPECT_EQ(BuildMemberHeaderAtLevel(member, 2), level2Header);
}

TEST_F(ArchiverFormat, EveryNameTakesLevelTwoPaddedOffAMultipleOf256) {
    // The size comes first, low byte first, so a multiple of 256 would start with 0x00 and be read
    // as the end of the archive. 221 bytes of name give 255, just below; 222 is the critical
    // length, and 223 passes it without padding.
    for (std::size_t nameBytes : {1u, 221u, 222u, 223u, 255u}) {
        LzhMember member =
            HelloMember(LzhMethod::Stored, 12, 12, 0x9778, std::string(nameBytes, 'n'));
        const Bytes header = BuildMemberHeader(member);
        // The size computed from the name length alone must agree with the header really built,
        // padding included.
        EXPECT_EQ(header.size(), MemberHeaderSize(nameBytes));
        LzhTestMember read;
        ASSERT_EQ(ReadLzhArchive(Archive(header, BytesOf("hello world\n")), read), "") << nameBytes;
        EXPECT_EQ(read.level, 2);
        EXPECT_EQ(read.name, member.name);
    }
    // 34 + 222 = 256 would begin with a 0x00 byte: one padding byte follows.
    EXPECT_EQ(MemberHeaderSize(222), 257u);
    EXPECT_EQ(MemberHeaderSize(223), 257u);
}

TEST(ArchiverLh5Block, AbracadabraTablesGiveTheWorkedStreamBitForBit) {
    // Seven literals, a match of 4, a blank, a match of 23 and the newline: 7 + 4 + 1 + 23 + 1 =
    // 36 bytes from 11 symbols.
    std::vector<Lh5Symbol> symbols;
    for (char c : std::string("abracad")) {
        symbols.push_back({static_cast<std::uint16_t>(c), 0});
    }
    // The second field is the distance less one. "abra" repeats what stood 7 bytes earlier, so it
    // holds 6; the match of 23 reaches back over "abracadabra " by 12, so it holds 11.
    symbols.push_back({static_cast<std::uint16_t>(MatchCode(4)), 6});
    symbols.push_back({' ', 0});
    symbols.push_back({static_cast<std::uint16_t>(MatchCode(23)), 11});
    symbols.push_back({'\n', 0});

    Lh5BlockTables tables;
    // These lengths code the lengths of the c table. A c length n is symbol n + 2, so the 2, 3 and
    // 4 used below are symbols 4, 5 and 6; the lower symbols stand for runs of unused codes.
    tables.t.lengths = {0, 3, 2, 0, 3, 2, 2};
    // 257 and 276 are the matches of 4 and 23. The lengths fill the code space exactly: one code
    // of 2 bits, four of 3 and four of 4 give 1/4 + 4/8 + 4/16 = 1.
    for (const auto& [symbol, length] : std::vector<std::pair<int, int>>{
             {10, 4}, {32, 4}, {97, 2}, {98, 4}, {99, 4}, {100, 3}, {114, 3}, {257, 3}, {276, 3}}) {
        tables.c.lengths[static_cast<std::size_t>(symbol)] = static_cast<std::uint8_t>(length);
    }
    // The index is the number of bits in the stored distance: 6 needs 3 bits and 11 needs 4. With
    // just two classes in use, one bit each is enough.
    tables.p.lengths[3] = 1;
    tables.p.lengths[4] = 1;

    BitWriter bits;
    WriteBlock(bits, symbols, tables);
    EXPECT_EQ(bits.bitCount(), 183u);
    // The count worked out from symbol frequencies must equal the bits really written, without
    // producing the stream.
    EXPECT_EQ(BlockBitCount(CountSymbols(symbols), tables), 183u);
    // 183 bits fill 22 bytes and 7 bits of another, so one zero bit completes the 23 bytes.
    bits.PadToByte();
    EXPECT_EQ(bits.bytes(), kAbracadabraStream);

    // Tables chosen from the counts are at least as small as the worked ones.
    const Lh5BlockTables chosen = ChooseTables(CountSymbols(symbols));
    EXPECT_LE(BlockBitCount(CountSymbols(symbols), chosen), 183u);
}

TEST_F(ArchiverFormat, WrittenArchivesOfTheWorkedInputs) {
    ScratchFolder folder;
    // The bounds are header, data and end byte: 39 + 12 + 1 = 52 for the stored text, and 40 + 23
    // + 1 = 64 for the compressed one.
    const struct {
        std::string name;
        std::string content;
        Bytes expected;  // empty: only the size bound below
        std::size_t largest;
    } cases[] = {
        {"a.txt",
         "hello world\n",
         {0x27, 0x00, 0x2D, 0x6C, 0x68, 0x30, 0x2D, 0x0C, 0x00, 0x00, 0x00, 0x0C, 0x00,
          0x00, 0x00, 0xA6, 0x35, 0x57, 0x69, 0x20, 0x02, 0x78, 0x97, 0x55, 0x05, 0x00,
          0x00, 0xCB, 0x0E, 0x08, 0x00, 0x01, 0x61, 0x2E, 0x74, 0x78, 0x74, 0x00, 0x00,
          0x68, 0x65, 0x6C, 0x6C, 0x6F, 0x20, 0x77, 0x6F, 0x72, 0x6C, 0x64, 0x0A, 0x00},
         52},
        // Another parse may differ from the worked one, but must not be larger.
        {"ex.txt", kAbracadabra, {}, 64},
    };
    for (const auto& c : cases) {
        const std::string input = folder.Path() + c.name;
        WriteFileBytes(input, BytesOf(c.content));
        // The header records the input's modification time, so it is fixed here; otherwise the
        // expected bytes would change with every run. The second entry is the modification time,
        // the first the access time.
        const timespec times[2] = {{kExampleTime, 0}, {kExampleTime, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
        const std::string archive = folder.Path() + c.name + ".lzh";
        ASSERT_EQ(WriteArchive(archive, input), UnlhaOk);
        const Bytes bytes = ReadFileBytes(archive);
        if (!c.expected.empty()) {
            EXPECT_EQ(bytes, c.expected);
        }
        EXPECT_LE(bytes.size(), c.largest);
        LzhTestMember member;
        ASSERT_EQ(ReadLzhArchive(bytes, member), "");
        EXPECT_EQ(member.data, BytesOf(c.content));
        EXPECT_EQ(member.name, c.name);
        // Level 2 stores whole seconds since 1970, so the time comes back exactly, without the
        // 2-second rounding of DOS time.
        EXPECT_EQ(member.time, static_cast<std::uint32_t>(kExampleTime));
    }
}

}  // namespace
