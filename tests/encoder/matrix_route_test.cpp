// The packed route from codewords to the finished matrix against the byte route, module for
// module: every version at every level, the automatic mask and each prescribed one, on records
// full of junk, with data that fills the version and data that leaves it mostly padding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "encoder_test_support.h"
#include "matrix_routes.h"

namespace {

// The route chosen before is kept first, then the new one selected.
class RouteScope {
  public:
    explicit RouteScope(MatrixRoute route)
        : chosen(SelectedMatrixRoute()), ok(SelectMatrixRoute(route)) {}
    ~RouteScope() { SelectMatrixRoute(chosen); }
    const MatrixRoute chosen;
    const bool ok;
};

std::unique_ptr<SymbolEncoder> EncodeOn(MatrixRoute route, int version, int level, int mask,
                                        const std::vector<std::uint8_t>& data) {
    const RouteScope scope(route);
    EXPECT_TRUE(scope.ok);
    auto e = NewDirtyEncoder();
    EXPECT_EQ(e->Encode(level, version, 0, mask, data.data(), static_cast<int>(data.size())), 1);
    return e;
}

class EncoderMatrixRoutes : public testing::TestWithParam<MatrixRoute> {};

std::string RouteTestName(const testing::TestParamInfo<MatrixRoute>& info) {
    return info.param == MatrixRoute::Packed ? "PackedAvx2" : "PackedAvx512";
}

INSTANTIATE_TEST_SUITE_P(EveryPackedRoute, EncoderMatrixRoutes,
                         testing::Values(MatrixRoute::Packed, MatrixRoute::PackedAvx512),
                         RouteTestName);

TEST_P(EncoderMatrixRoutes, PackedRouteGivesTheByteRoutesMatrix) {
    if (!MatrixRouteSupported(GetParam())) {
        GTEST_SKIP() << MatrixRouteName(GetParam()) << " is not available here";
    }
    for (int version = 1; version <= 40; ++version) {
        for (int level = 0; level < 4; ++level) {
            for (const bool full : {true, false}) {
                const int length = full ? BytesThatFill(version, level) : 1 + version % 5;
                const auto data = SeededBytes(length, 977u * version + 13u * level + full);
                for (int mask = -1; mask < 8; ++mask) {
                    SCOPED_TRACE(testing::Message() << "version " << version << " level " << level
                                                    << " mask " << mask << " length " << length);
                    const auto bytes = EncodeOn(MatrixRoute::Bytes, version, level, mask, data);
                    const auto packed = EncodeOn(GetParam(), version, level, mask, data);
                    ASSERT_EQ(packed->maskPattern, bytes->maskPattern);
                    ASSERT_EQ(std::memcmp(packed->modules, bytes->modules, sizeof bytes->modules),
                              0);
                }
            }
        }
    }
}

// A record that encodes one symbol after another clears no more than the earlier ones wrote:
// what a larger symbol left past a smaller one's side must still go.
TEST_P(EncoderMatrixRoutes, ARecordUsedAgainHoldsOnlyTheNewSymbol) {
    if (!MatrixRouteSupported(GetParam())) {
        GTEST_SKIP() << MatrixRouteName(GetParam()) << " is not available here";
    }
    const RouteScope scope(GetParam());
    auto reused = NewDirtyEncoder();
    for (const int version : {40, 1, 1, 27, 26, 2, 40, 39, 7, 1}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const auto data = SeededBytes(BytesThatFill(version, 0), 31u * version);
        ASSERT_EQ(reused->Encode(0, version, 0, -1, data.data(), static_cast<int>(data.size())), 1);
        const auto fresh = EncodeOn(MatrixRoute::Bytes, version, 0, -1, data);
        ASSERT_EQ(std::memcmp(reused->modules, fresh->modules, sizeof fresh->modules), 0);
    }
}

}  // namespace
