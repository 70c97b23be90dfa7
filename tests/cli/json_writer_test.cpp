// The JSON writer: the escaping of any bytes, and documents that jq, which
// shares no code with it, reads back to the values written.
#include "json_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "file_test_support.h"

namespace {

TEST(CliJsonWriter, EscapesAnyBytesIntoValidUtf8) {
    const struct {
        const char* why;
        // A std::string carries its own length, so the NUL case passes the count 4; built from the
        // bare literal it would end after two bytes.
        std::string bytes;
        std::string literal;
    } cases[] = {
        {"plain ASCII", "notes.txt", "\"notes.txt\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"the named controls", "\n\r\t", "\"\\n\\r\\t\""},
        {"other controls, NUL and DEL", std::string("\x01\x1b\0\x7f", 4),
         "\"\\u0001\\u001b\\u0000\\u007f\""},
        {"C1 controls, which terminals obey as CSI and OSC",
         "a\xC2\x9B"
         "2J\xC2\x9D\xC2\xA0",
         "\"a\\u009b2J\\u009d\xC2\xA0\""},
        {"valid UTF-8 kept as it is", "ＱＲコード €", "\"ＱＲコード €\""},
        {"four-byte form kept", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"a lone continuation byte", "a\x80z", "\"a\\ufffdz\""},
        {"Latin-1 byte", "caf\xE9", "\"caf\\ufffd\""},
        {"truncated sequence at the end", "x\xE3\x81", "\"x\\ufffd\\ufffd\""},
        {"truncated sequence before ASCII", "\xE3\x81z", "\"\\ufffd\\ufffdz\""},
        {"overlong slash", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
        {"overlong three-byte form", "\xE0\x80\xAF", "\"\\ufffd\\ufffd\\ufffd\""},
        {"surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"0xFF", "\xFF", "\"\\ufffd\""},
        {"empty", "", "\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.bytes), c.literal) << c.why;
    }
}

TEST(CliJsonWriter, PlacesCommasAndColonsInNestedDocuments) {
    JsonWriter json;
    json.BeginObject();
    json.Member("status", 0);
    json.Member("ok", true);
    json.Key("files");
    json.BeginArray();
    for (int i = 1; i <= 2; ++i) {
        json.BeginObject();
        // Both branches decay to const char*, which must come out as a quoted string and not as a
        // bool.
        json.Member("name", i == 1 ? "a.bmp" : "b\xFF.bmp");
        json.Member("size", std::uint64_t{1234});
        json.EndObject();
    }
    json.EndArray();
    // A key after a closed array needs a comma before it, while an empty array holds none.
    json.Key("empty");
    json.BeginArray();
    json.EndArray();
    json.Key("nothing");
    json.Null();
    // 2^64 - 1 fits neither a signed 64-bit integer nor a double exactly, so going through either
    // would change the digits.
    json.Member("big", std::numeric_limits<std::uint64_t>::max());
    json.Member("negative", std::int64_t{-5});
    json.EndObject();
    EXPECT_EQ(json.Text(),
              "{\"status\":0,\"ok\":true,\"files\":[{\"name\":\"a.bmp\",\"size\":1234},"
              "{\"name\":\"b\\ufffd.bmp\",\"size\":1234}],\"empty\":[],\"nothing\":null,"
              "\"big\":18446744073709551615,\"negative\":-5}");
}

TEST(CliJsonWriter, JqReadsBackWhatWasWritten) {
    // Every byte value once, in a key and in a value: jq must accept the
    // document and give back the valid part of the text unchanged.
    std::string allBytes;
    for (int b = 0; b < 256; ++b) {
        // In ascending order no lead byte is followed by a continuation byte (C2 meets C3), so
        // each of the 128 bytes from 0x80 up is invalid.
        allBytes += static_cast<char>(b);
    }
    JsonWriter json;
    json.BeginObject();
    json.Member(allBytes, allBytes);
    json.Member("name", "ＱＲコード\t\"x\"");
    json.EndObject();

    TempFolder scratch;
    const std::string document = scratch / "document.json";
    const std::string answer = scratch / "answer.txt";
    WriteBytes(document, BytesOf(json.Text()));
    // jq sorts keys, so keys[0] is the one starting with U+0000, ahead of "name". Its value went
    // in as the same bytes, so the two must read back equal. With -j the strings come out raw and
    // without a newline, which lets the answer be compared whole.
    ASSERT_EQ(Shell("jq -j '.name, \"|\", (keys | length), \"|\", (.[keys[0]] == keys[0])' '" +
                    document + "' > '" + answer + "'"),
              0)
        << json.Text();
    const std::vector<std::uint8_t> read = ReadBytes(answer);
    EXPECT_EQ(std::string(read.begin(), read.end()), "ＱＲコード\t\"x\"|2|true");
}

}  // namespace
