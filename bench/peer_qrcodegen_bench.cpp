// qrcodegen's C++ library: encodeSegments with one byte segment and no error-correction boost.
#include <qrcodegen/qrcodegen.hpp>

#include "workloads.h"

namespace {

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

// Indexed by EncodeWorkload::level, hence the order L, M, Q, H.
constexpr QrCode::Ecc peerLevel[4] = {QrCode::Ecc::LOW, QrCode::Ecc::MEDIUM, QrCode::Ecc::QUARTILE,
                                      QrCode::Ecc::HIGH};

}  // namespace

// The bodies run after this function has returned. Their reference to w stays valid because
// EncodeWorkloads returns a static vector.
void RegisterQrcodegenCpp() {
    for (const EncodeWorkload& w : EncodeWorkloads()) {
        RegisterMeasurement(
            w.name, w.what, "qrcodegen C++ 1.8", false, [&w](benchmark::State& state) {
                for (auto _ : state) {
                    // The segment is built inside the loop, so its cost counts too. Versions 1 to
                    // 40 leave the choice to the library, and -1 means an automatic mask there as
                    // well.
                    const QrCode code = QrCode::encodeSegments(
                        {QrSegment::makeBytes(w.data)}, peerLevel[w.level], 1, 40, w.mask, false);
                    benchmark::DoNotOptimize(code.getModule(0, 0));
                }
            });
    }
}
