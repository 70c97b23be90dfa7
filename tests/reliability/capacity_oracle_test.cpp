// The fuzz targets judge the encoder by a capacity table of their own; that
// table is checked here against qrcodegen, an independent encoder, at every
// version and level: the most bytes the table allows fit, one more does not.
#include <gtest/gtest.h>
#include <qrcodegen.h>

#include <vector>

#include "capacity_oracle.h"

namespace {

bool PeerFits(int bytes, int version, int level) {
    static constexpr qrcodegen_Ecc peerLevel[4] = {qrcodegen_Ecc_LOW, qrcodegen_Ecc_MEDIUM,
                                                   qrcodegen_Ecc_QUARTILE, qrcodegen_Ecc_HIGH};
    std::vector<std::uint8_t> data(qrcodegen_BUFFER_LEN_MAX, 'x');
    std::vector<std::uint8_t> symbol(qrcodegen_BUFFER_LEN_MAX);
    return qrcodegen_encodeBinary(data.data(), static_cast<std::size_t>(bytes), symbol.data(),
                                  peerLevel[level], version, version, qrcodegen_Mask_0, false);
}

TEST(CapacityOracle, AgreesWithAnIndependentEncoderAtEveryVersionAndLevel) {
    for (int version = 1; version <= 40; ++version) {
        for (int level = 0; level < 4; ++level) {
            int most = 0;
            while (oracle::Fits(most + 1, version, level)) {
                ++most;
            }
            EXPECT_TRUE(PeerFits(most, version, level))
                << "version " << version << " level " << level;
            EXPECT_FALSE(PeerFits(most + 1, version, level))
                << "version " << version << " level " << level;
        }
    }
}

}  // namespace
