// Symbols of a structured-append set, held to two independent programs: zxing-cpp must read
// each symbol's position, total and parity and join the set to the message, and libqrencode's
// own structured-append symbols of the same bytes must equal ours module for module.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <ZXing/ReadBarcode.h>

#include <memory>
#include <string>

#include "encoder_test_support.h"
#include "structured_append.h"
#include "symbol_reader.h"

namespace {

struct SetCase {
    int total;
    int version;
    int level;
};

// Totals at the ends of the range, versions at the ends of each count-indicator group.
constexpr SetCase setCases[] = {
    {2, 1, ErrorCorrectionLevel::L},  {2, 9, ErrorCorrectionLevel::H},
    {7, 10, ErrorCorrectionLevel::M}, {7, 27, ErrorCorrectionLevel::H},
    {16, 5, ErrorCorrectionLevel::Q}, {16, 40, ErrorCorrectionLevel::L},
};

int ParityOf(const std::vector<std::uint8_t>& message) {
    int parity = 0;
    for (const std::uint8_t b : message) {
        parity ^= b;
    }
    return parity;
}

// The message cut into `total` shares that each fill `version` exactly (the last one shorter).
std::vector<std::vector<std::uint8_t>> Shares(const std::vector<std::uint8_t>& message, int share) {
    std::vector<std::vector<std::uint8_t>> shares;
    for (std::size_t at = 0; at < message.size(); at += static_cast<std::size_t>(share)) {
        const std::size_t end = std::min(message.size(), at + static_cast<std::size_t>(share));
        shares.emplace_back(message.begin() + static_cast<std::ptrdiff_t>(at),
                            message.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return shares;
}

ZXing::Result ReadSymbol(const SymbolEncoder& e) {
    const LuminanceImage image = RenderSymbol(e, 3);
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                                ZXing::ImageFormat::Lum);
    return ZXing::ReadBarcode(
        view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setIsPure(true));
}

TEST(StructuredAppend, ReaderSeesEachPositionAndJoinsTheSet) {
    for (const SetCase& c : setCases) {
        SCOPED_TRACE(testing::Message()
                     << c.total << " symbols of version " << c.version << " level " << c.level);
        const int share = StructuredAppendCapacity(c.version, c.level);
        const auto message = SeededBytes(share * (c.total - 1) + share / 2 + 1,
                                         static_cast<std::uint32_t>(c.total * 100 + c.version));
        const int parity = ParityOf(message);
        const auto shares = Shares(message, share);
        ASSERT_EQ(static_cast<int>(shares.size()), c.total);

        ZXing::Results results;
        for (int position = 0; position < c.total; ++position) {
            const auto& bytes = shares[static_cast<std::size_t>(position)];
            auto e = NewDirtyEncoder();
            ASSERT_EQ(e->EncodeStructuredAppend(c.level, c.version, 0, -1, bytes.data(),
                                                static_cast<int>(bytes.size()), position, c.total,
                                                parity),
                      1);
            ASSERT_EQ(e->version, c.version);
            ZXing::Result read = ReadSymbol(*e);
            ASSERT_TRUE(read.isValid()) << "position " << position;
            EXPECT_EQ(read.sequenceIndex(), position);
            EXPECT_EQ(read.sequenceSize(), c.total);
            EXPECT_EQ(read.sequenceId(), std::to_string(parity));
            EXPECT_EQ(std::vector<std::uint8_t>(read.bytes().begin(), read.bytes().end()), bytes);
            results.insert(results.begin(), std::move(read));  // reversed: order must not matter
        }
        const ZXing::Result joined = ZXing::MergeStructuredAppendSequence(results);
        ASSERT_TRUE(joined.isValid());
        EXPECT_EQ(std::vector<std::uint8_t>(joined.bytes().begin(), joined.bytes().end()), message);
    }
}

// The header's 20 bits count: a share of StructuredAppendCapacity bytes fills the version, one
// more byte needs the next, and an ordinary symbol of the version holds that many bytes and more.
TEST(StructuredAppend, CapacityLeavesRoomForTheHeader) {
    for (const int version : {1, 9, 10, 26, 27, 40}) {
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE(testing::Message() << "version " << version << " level " << level);
            const int share = StructuredAppendCapacity(version, level);
            EXPECT_EQ(SingleSymbolCapacity(version, level), BytesThatFill(version, level));
            EXPECT_LT(share, SingleSymbolCapacity(version, level));
            const auto bytes = SeededBytes(share + 1, 7u);
            auto e = NewDirtyEncoder();
            EXPECT_EQ(
                e->EncodeStructuredAppend(level, version, 0, -1, bytes.data(), share, 0, 2, 0), 1);
            EXPECT_EQ(
                e->EncodeStructuredAppend(level, version, 0, -1, bytes.data(), share + 1, 0, 2, 0),
                0);
            if (version < 40) {
                EXPECT_EQ(e->EncodeStructuredAppend(level, version, 1, -1, bytes.data(), share + 1,
                                                    0, 2, 0),
                          1);
                EXPECT_EQ(e->version, version + 1);
            }
        }
    }
}

TEST(StructuredAppend, RefusesFieldsOutsideTheirRanges) {
    const std::uint8_t byte = 0x41;
    struct Fields {
        int length, position, total, parity;
    };
    for (const Fields f :
         {Fields{0, 0, 2, 0}, Fields{1, 2, 2, 0}, Fields{1, -1, 2, 0}, Fields{1, 0, 0, 0},
          Fields{1, 0, 17, 0}, Fields{1, 0, 2, 256}, Fields{1, 0, 2, -1}}) {
        auto e = NewDirtyEncoder();
        EXPECT_EQ(
            e->EncodeStructuredAppend(0, 0, 1, -1, &byte, f.length, f.position, f.total, f.parity),
            0)
            << f.length << " " << f.position << " " << f.total << " " << f.parity;
    }
}

// libqrencode chooses its mask by its own scoring, so each of its symbols is compared with ours
// under the mask that one of ours matches; version and level are fixed for both.
struct QrcodeListDeleter {
    void operator()(QRcode_List* list) const { QRcode_List_free(list); }
};

bool SameModules(const SymbolEncoder& e, const QRcode& peer) {
    if (peer.width != e.symbolSize) {
        return false;
    }
    for (int y = 0; y < peer.width; ++y) {
        for (int x = 0; x < peer.width; ++x) {
            if ((peer.data[y * peer.width + x] & 1) != e.modules[x][y]) {
                return false;
            }
        }
    }
    return true;
}

TEST(StructuredAppend, EqualsLibqrencodeModuleForModule) {
    for (const SetCase& c : setCases) {
        SCOPED_TRACE(testing::Message()
                     << c.total << " symbols of version " << c.version << " level " << c.level);
        const int share = StructuredAppendCapacity(c.version, c.level);
        const auto message = SeededBytes(share * (c.total - 1) + 1, 5u * c.version);
        const auto shares = Shares(message, share);

        QRinput_Struct* set = QRinput_Struct_new();
        ASSERT_NE(set, nullptr);
        for (const auto& bytes : shares) {
            QRinput* input = QRinput_new2(c.version, static_cast<QRecLevel>(c.level));
            ASSERT_NE(input, nullptr);
            ASSERT_EQ(
                QRinput_append(input, QR_MODE_8, static_cast<int>(bytes.size()), bytes.data()), 0);
            ASSERT_GE(QRinput_Struct_appendInput(set, input), 0);
        }
        // The parity is left to libqrencode, which computes it from the bytes: a third opinion.
        ASSERT_EQ(QRinput_Struct_insertStructuredAppendHeaders(set), 0);
        const std::unique_ptr<QRcode_List, QrcodeListDeleter> peer(
            QRcode_encodeInputStructured(set));
        QRinput_Struct_free(set);
        ASSERT_NE(peer, nullptr);

        const QRcode_List* symbol = peer.get();
        for (int position = 0; position < c.total; ++position, symbol = symbol->next) {
            ASSERT_NE(symbol, nullptr);
            const auto& bytes = shares[static_cast<std::size_t>(position)];
            bool matched = false;
            for (int mask = 0; mask < 8 && !matched; ++mask) {
                auto e = NewDirtyEncoder();
                ASSERT_EQ(e->EncodeStructuredAppend(c.level, c.version, 0, mask, bytes.data(),
                                                    static_cast<int>(bytes.size()), position,
                                                    c.total, ParityOf(message)),
                          1);
                matched = SameModules(*e, *symbol->code);
            }
            EXPECT_TRUE(matched) << "position " << position;
        }
        EXPECT_EQ(symbol, nullptr);
    }
}

}  // namespace
