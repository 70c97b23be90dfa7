// qrcodegen's C library: qrcodegen_encodeBinary, which works in two caller-provided buffers. It
// overwrites the first with temporary data, so the input is copied in again for every symbol.
#include <qrcodegen/qrcodegen.h>

#include <cstring>
#include <vector>

#include "workloads.h"

namespace {

constexpr qrcodegen_Ecc peerLevel[4] = {qrcodegen_Ecc_LOW, qrcodegen_Ecc_MEDIUM,
                                        qrcodegen_Ecc_QUARTILE, qrcodegen_Ecc_HIGH};

}  // namespace

void RegisterQrcodegenC() {
    for (const EncodeWorkload& w : EncodeWorkloads()) {
        RegisterMeasurement(
            w.name, w.what, "qrcodegen C 1.8", false, [&w](benchmark::State& state) {
                std::vector<std::uint8_t> work(qrcodegen_BUFFER_LEN_MAX);
                std::vector<std::uint8_t> code(qrcodegen_BUFFER_LEN_MAX);
                const auto mask =
                    w.mask < 0 ? qrcodegen_Mask_AUTO : static_cast<qrcodegen_Mask>(w.mask);
                for (auto _ : state) {
                    std::memcpy(work.data(), w.data.data(), w.data.size());
                    const bool ok = qrcodegen_encodeBinary(work.data(), w.data.size(), code.data(),
                                                           peerLevel[w.level], 1, 40, mask, false);
                    if (!ok) {
                        state.SkipWithError("qrcodegen refused the workload");
                        break;
                    }
                    benchmark::DoNotOptimize(code[1]);
                }
            });
    }
}
