// What the bytes of a symbol are taken for: an archive only when its first
// header is sound, the file itself otherwise; and the names a restored file
// may get, which never leave the output's folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "file_test_support.h"
#include "hand_made_archive.h"
#include "lzh_signature.h"
#include "payload.h"
#include "restored_name.h"
#include "safe_name.h"

namespace {

TEST(RestoreNames, StoredPathsBecomePlainNamesOrNothing) {
    const struct {
        std::string stored;
        std::string expected;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"報告書.txt", "報告書.txt"},
        {"../../x", "x"},
        {"/etc/x", "x"},
        {"a/b", "b"},
        {"dos\\path\\name.txt", "name.txt"},
        {"folder/", ""},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"a/..", ""},
        {std::string("\x1b[31mred\x07\x7f\x01", 11), "_[31mred___"},
        {std::string("nul\0byte", 8), "nul_byte"},
        {"\xff\xfe latin", "\xff\xfe latin"},  // bytes kept as stored
        // C1 controls, which terminals obey as CSI and OSC: as UTF-8, one '_' each; other
        // characters of the same lead byte and of the range above it are kept.
        {"a\xc2\x9b"
         "2Jb\xc2\x9d"
         "0;t\xc2\x85",
         "a_2Jb_0;t_"},
        {"caf\xc3\xa9\xc2\xa0\xc2\xbf", "caf\xc3\xa9\xc2\xa0\xc2\xbf"},
        // As single bytes in a name that is neither UTF-8 nor Shift_JIS (Latin-1 here).
        {"r\xe9sum\xe9\x9b"
         "31m\x9d"
         "0;x\x80",
         "r\xe9sum\xe9_31m_0;x_"},
        // In Shift_JIS, bytes 0x80-0x9F are halves of characters: 報告書.txt kept whole.
        {"\x95\xf1\x8d\x90\x8f\x91.txt", "\x95\xf1\x8d\x90\x8f\x91.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeBaseName(c.stored), c.expected) << c.stored;
    }
}

// NameFromImageName looks at the last path component alone and cuts the marker together with the
// extension, so a marker in a folder name does not count. The result is empty when the marker or
// the extension is absent, or when "" or ".." would be left; "..." is an ordinary name and stays.
TEST(RestoreNames, TheDefaultOutputNameIsUndoneAndNothingElseIsGuessed) {
    const struct {
        const char* image;
        const char* expected;
    } cases[] = {
        {"report.pdf_QRCODE.bmp", "report.pdf"},
        {"scans/report.pdf_QRCODE.png", "report.pdf"},
        {"/abs/dir/data_QRCODE.jpg", "data"},
        {"archive.tar.gz_QRCODE.tiff", "archive.tar.gz"},
        {"photo.png", ""},
        {"report.pdf_QRCODE", ""},
        {"_QRCODE.bmp", ""},
        {"..._QRCODE.png", "..."},
        {".._QRCODE.png", ""},
        {"dir_QRCODE.d/image.png", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameFromImageName(c.image), c.expected) << c.image;
    }
}

// An archive made by jlha (level 2, -lh5-), which shares no code with us.
std::vector<std::uint8_t> JlhaArchive(const TempFolder& folder, const std::string& content) {
    WriteBytes(folder / "numbers.txt", BytesOf(content));
    // The time is pinned because a later test compares the restored time stamp with this exact
    // second.
    const std::string command = "cd '" + folder.path +
                                "' && TZ=UTC touch -d '2025-03-04 05:06:08' numbers.txt && "
                                "/usr/bin/lha a made.lzh numbers.txt >/dev/null 2>&1";
    // An ASSERT macro needs a function that returns void, so a failure here is recorded and the
    // function still returns whatever it can read.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadBytes(folder / "made.lzh");
}

// Gives 1,492 bytes: 9 lines of two bytes, 90 of three and 301 of four.
std::string Numbers() {
    std::string text;
    for (int i = 1; i <= 400; ++i) {
        text += std::to_string(i) + "\n";
    }
    return text;
}

TEST(RestorePayload, ArchivesAreRecognisedOnlyByASoundFirstHeader) {
    TempFolder folder;
    const std::vector<std::uint8_t> jlha = JlhaArchive(folder, Numbers());
    // The cases below index this archive up to byte 27, so a missing or short one has to end the
    // test here.
    ASSERT_GT(jlha.size(), 30u);
    const std::vector<std::uint8_t> level0 = HandMadeArchive({{"a.txt", "hello"}});

    EXPECT_TRUE(StartsWithLzhHeader(jlha));
    EXPECT_TRUE(StartsWithLzhHeader(level0));

    // Takes the bytes by value, so each case alters its own copy and the two sound archives stay
    // intact.
    const auto changed = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } others[] = {
        {"text that starts like a method", BytesOf("xx-lh5- is a method name, and this is text")},
        {"level 0 with its checksum off by one", changed(level0, 1, level0[1] + 1)},
        {"level 0 with a byte the checksum covers changed", changed(level0, 12, 0x7F)},
        {"level 2 with a header byte changed", changed(jlha, 15, jlha[15] ^ 0x01)},
        {"level 2 whose header CRC is wrong", changed(jlha, 27, jlha[27] ^ 0x80)},
        {"-lh4-, which libarchive does not read", changed(level0, 5, '4')},
        {"a folder entry", changed(level0, 5, 'd')},
        {"level 3", changed(level0, 20, 3)},
        {"cut inside the header", {level0.begin(), level0.begin() + 20}},
        {"nothing", {}},
    };
    for (const auto& o : others) {
        EXPECT_FALSE(StartsWithLzhHeader(o.bytes)) << o.what;
        Payload payload;
        std::string cause;
        // An unsound header is no error: OpenPayload still succeeds and hands the input back
        // unchanged as the file itself.
        ASSERT_TRUE(OpenPayload(o.bytes, false, payload, cause)) << o.what;
        EXPECT_EQ(payload.kind, PayloadKind::Bytes) << o.what;
        EXPECT_EQ(payload.bytes, o.bytes) << o.what;
    }
}

TEST(RestorePayload, AnArchiveGivesItsMemberWithNameAndTimeAndRawGivesTheArchive) {
    TempFolder folder;
    const std::string content = Numbers();
    const std::vector<std::uint8_t> jlha = JlhaArchive(folder, content);

    Payload payload;
    std::string cause;
    ASSERT_TRUE(OpenPayload(jlha, false, payload, cause)) << cause;
    EXPECT_EQ(payload.kind, PayloadKind::Archive);
    EXPECT_EQ(payload.bytes, BytesOf(content));
    EXPECT_EQ(payload.storedName, "numbers.txt");
    // Reading an empty optional is undefined, so the test stops here if no time came back.
    ASSERT_TRUE(payload.modified.has_value());
    EXPECT_EQ(*payload.modified, 1741064768);  // 2025-03-04 05:06:08 UTC, level 2 keeps UTC

    // The same Payload is used again, so this call must also replace the kind and bytes left by
    // the first one.
    ASSERT_TRUE(OpenPayload(jlha, true, payload, cause));
    EXPECT_EQ(payload.kind, PayloadKind::Bytes);
    EXPECT_EQ(payload.bytes, jlha);
}

TEST(RestorePayload, ANameInAnyEncodingComesBackAsStored) {
    // CP932 and UTF-8 names, which no single locale converts both of.
    for (const std::string name : {"\x95\xf1\x8d\x90.txt", "報告書.txt"}) {
        const std::vector<std::uint8_t> archive = HandMadeArchive({{name, "content"}});
        Payload payload;
        std::string cause;
        ASSERT_TRUE(OpenPayload(archive, false, payload, cause)) << cause;
        EXPECT_EQ(payload.storedName, name);
        EXPECT_EQ(payload.bytes, BytesOf("content"));
    }
}

}  // namespace
