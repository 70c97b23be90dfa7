// Module for module against Debian's qrcodegen, an independent encoder: every version, level and
// prescribed mask. qrcodegen scores masks by the rules of ISO/IEC 18004, which differ from
// this encoder's, so only prescribed masks can be compared.
#include <gtest/gtest.h>

#include <qrcodegen/qrcodegen.hpp>

#include "encoder_test_support.h"

namespace {

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

constexpr QrCode::Ecc peerLevel[4] = {QrCode::Ecc::LOW, QrCode::Ecc::MEDIUM, QrCode::Ecc::QUARTILE,
                                      QrCode::Ecc::HIGH};

// The first differing module, or an empty string when the two symbols are equal. Also checks
// that the encoder left nothing but 0 and 1 inside the symbol and 0 outside it.
std::string Difference(const SymbolEncoder& e, const QrCode& peer) {
    if (peer.getSize() != e.symbolSize) {
        return "size " + std::to_string(e.symbolSize) + " vs " + std::to_string(peer.getSize());
    }
    for (int x = 0; x < maxSymbolSize; ++x) {
        for (int y = 0; y < maxSymbolSize; ++y) {
            const std::uint8_t m = e.modules[x][y];
            const bool inside = x < e.symbolSize && y < e.symbolSize;
            if (!inside ? m != 0 : m > 1) {
                return "byte " + std::to_string(m) + " at " + std::to_string(x) + "," +
                       std::to_string(y);
            }
            if (inside && (m == 1) != peer.getModule(x, y)) {
                return "module " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return "";
}

void CompareWithPeer(int version, int level, const std::vector<std::uint8_t>& data) {
    for (int mask = 0; mask < 8; ++mask) {
        auto e = NewDirtyEncoder();
        ASSERT_EQ(e->Encode(level, version, 0, mask, data.data(), static_cast<int>(data.size())),
                  1);
        ASSERT_EQ(e->version, version);
        ASSERT_EQ(e->maskPattern, mask);
        const QrCode peer = QrCode::encodeSegments({QrSegment::makeBytes(data)}, peerLevel[level],
                                                   version, version, mask, false);
        ASSERT_EQ(Difference(*e, peer), "") << "version " << version << " level " << level
                                            << " mask " << mask << ", " << data.size() << " bytes";
    }
}

// Data that fills the version to its last data codeword exercises every block.
TEST(EncoderPeerOracle, FullVersionsEveryLevelAndMask) {
    for (int version = 1; version <= 40; ++version) {
        for (int level = 0; level < 4; ++level) {
            const int length = BytesThatFill(version, level);
            CompareWithPeer(version, level, SeededBytes(length, 1000u * version + level));
        }
    }
}

// A short input in a large version: the terminator and a long run of pad codewords.
TEST(EncoderPeerOracle, ShortInputsWithPadCodewords) {
    for (int version : {1, 9, 10, 26, 27, 40}) {
        for (int level = 0; level < 4; ++level) {
            CompareWithPeer(version, level, SeededBytes(3, 77u + version));
            CompareWithPeer(version, level, {0x00});
        }
    }
}

}  // namespace
