// Symbols from the encoder, with the automatic mask, read back by zxing-cpp to exactly the
// bytes that went in.
#include <gtest/gtest.h>

#include "encoder_test_support.h"
#include "symbol_reader.h"

namespace {

// Version 0 leaves the choice of version to the encoder. Data that fills a version at the given
// level is too long for the one below, so the choice must come out as that version.
TEST(EncoderReader, BinaryDataReadsBackAcrossVersionsAndLevels) {
    for (int version : {1, 2, 6, 7, 10, 14, 21, 27, 33, 40}) {
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE(testing::Message() << "version " << version << " level " << level);
            const auto data = SeededBytes(BytesThatFill(version, level), 31u * version + level);
            auto e = NewDirtyEncoder();
            ASSERT_EQ(e->Encode(level, 0, 1, -1, data.data(), static_cast<int>(data.size())), 1);
            // A larger version would read back just as well, so the reader alone could not show a
            // wrong choice.
            ASSERT_EQ(e->version, version);
            const auto read = ReadQrCode(RenderSymbol(*e, 3));
            // The mask is chosen automatically, so a failure has to report which one was used.
            ASSERT_TRUE(read.has_value()) << "mask " << e->maskPattern;
            EXPECT_EQ(*read, data);
        }
    }
}

// Three bytes leave most of the symbol's data codewords to padding, which must not show up in what
// is read.
TEST(EncoderReader, ShortTextReadsBack) {
    const std::uint8_t abc[] = {0x61, 0x62, 0x63};
    for (int level = 0; level < 4; ++level) {
        auto e = NewDirtyEncoder();
        ASSERT_EQ(e->Encode(level, 0, 1, -1, abc, 3), 1);
        const auto read = ReadQrCode(RenderSymbol(*e, 4));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, std::vector<std::uint8_t>(abc, abc + 3));
    }
}

}  // namespace
