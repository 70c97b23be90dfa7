// Archives written by the module, checked by the three extractors Debian
// packages: lhasa, libarchive (bsdtar) and jlha. Each must test the archive
// and extract the member byte for byte under its stored name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archiver_test_support.h"
#include "lzh_test_reader.h"

namespace {

using namespace archiver_test;
using Bytes = std::vector<std::uint8_t>;

struct ExtractorCase {
    std::string what;
    std::string name;
    Bytes content;
};

// 10 MB of text, random bytes and runs in turn, so that the stream mixes
// well and badly compressible blocks.
Bytes MixedTenMegabytes() {
    Bytes bytes;
    for (std::uint32_t part = 0; bytes.size() < (10u << 20); ++part) {
        Bytes piece = part % 3 == 0   ? EnglishText(300000, part)
                      : part % 3 == 1 ? RandomBytes(200000, part)
                                      : RepeatedPattern(150000, std::string("\0\0\0\1", 4));
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    bytes.resize(10u << 20);
    return bytes;
}

// 40 KiB of text make the first block; the last byte, alone in a second
// block, is a literal that takes no bits, and for this text the stream ends
// on a byte boundary right after it.
Bytes TextWithALoneLastByte() {
    Bytes bytes = EnglishText(40 * 1024 + 1, 2);
    bytes.back() = 'z';
    return bytes;
}

std::vector<ExtractorCase> Cases() {
    return {
        {"empty", "empty.txt", {}},
        {"one byte", "one.bin", {0x7F}},
        {"random", "random.bin", RandomBytes(3000, 1)},
        {"highly repetitive", "zeros.bin", Bytes(2900, 0)},
        {"text", "english.txt", EnglishText(2000, 2)},
        {"source", "source.c", SourceText(2900)},
        {"100 KB", "hundred.txt", EnglishText(100 * 1024, 3)},
        {"10 MB", "ten.bin", MixedTenMegabytes()},
        {"last block of one byte", "tail.txt", TextWithALoneLastByte()},
        // Its last blocks code in a few bits each: the last must still span
        // 8 bytes for libarchive.
        {"run over four blocks", "run.bin", Bytes(106497, 0)},
        {"name with spaces", "my report v2.txt", EnglishText(1500, 4)},
        {"Japanese name", "日本語のファイル名.txt", EnglishText(1200, 5)},
        {"name over 221 bytes takes level 2", std::string(240, 'n') + ".txt", SourceText(1000)},
    };
}

// jlha reads every name byte as one ISO-8859-1 character and writes the
// file name in UTF-8: the name it gives a member whose name bytes are `name`.
std::string AsJlhaNamesIt(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class ArchiverExtractors : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);  // the extractors read the DOS time as local time
        ASSERT_TRUE(module_.Ok());
    }
    ArchiverModule module_;
};

TEST_F(ArchiverExtractors, AllThreeTestAndExtractEveryArchive) {
    for (const ExtractorCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        ASSERT_EQ(RunIn(folder.Path(), "mkdir in lhasa bsdtar jlha"), 0);
        const std::string input = folder.Path() + "in/" + c.name;
        WriteFileBytes(input, c.content);
        const std::string archive = folder.Path() + "out.lzh";
        ASSERT_EQ(module_.Pack(archive, input), 0);

        LzhTestMember member;
        const Bytes bytes = ReadFileBytes(archive);
        ASSERT_EQ(ReadLzhArchive(bytes, member), "");
        EXPECT_EQ(member.name, c.name);
        EXPECT_EQ(member.method, bytes.size() < c.content.size() ? "-lh5-" : "-lh0-");

        std::string log;
        EXPECT_EQ(RunIn(folder.Path(), "lhasa t out.lzh", &log), 0) << log;
        EXPECT_EQ(RunIn(folder.Path() + "lhasa", "lhasa xq ../out.lzh", &log), 0) << log;
        EXPECT_EQ(RunIn(folder.Path() + "bsdtar", "bsdtar -xf ../out.lzh", &log), 0) << log;
        EXPECT_EQ(RunIn(folder.Path(), "jlha tq out.lzh", &log), 0) << log;
        EXPECT_EQ(RunIn(folder.Path() + "jlha", "jlha xq ../out.lzh", &log), 0) << log;
        // Names are stored as the file system's (UTF-8) bytes.
        for (const std::string extractor : {"lhasa", "bsdtar", "jlha"}) {
            const std::string name = extractor == "jlha" ? AsJlhaNamesIt(c.name) : c.name;
            EXPECT_EQ(FolderEntries(folder.Path() + extractor), std::vector<std::string>{name})
                << extractor;
            EXPECT_TRUE(ReadFileBytes(folder.Path() + extractor + "/" + name) == c.content)
                << extractor << " extracted other bytes";
        }
        // The time stamp survives to 2 seconds (DOS resolution).
        struct stat original {};
        struct stat extracted {};
        ASSERT_EQ(stat(input.c_str(), &original), 0);
        ASSERT_EQ(stat((folder.Path() + "bsdtar/" + c.name).c_str(), &extracted), 0);
        EXPECT_LE(std::llabs(static_cast<long long>(original.st_mtime - extracted.st_mtime)), 2);
    }
}

}  // namespace
