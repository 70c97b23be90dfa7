// libqrencode: QRcode_encodeData in 8-bit mode with its automatic mask; for a prescribed mask
// the exported QRcode_encodeMask, which its header does not declare.
#include <qrencode.h>

#include "workloads.h"

// NOLINTNEXTLINE(readability-identifier-naming): the library's name
extern "C" QRcode* QRcode_encodeMask(QRinput* input, int mask);

namespace {

constexpr QRecLevel peerLevel[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};

}  // namespace

// Each body captures its workload by reference, which holds because EncodeWorkloads returns a
// static vector that outlives the run.
void RegisterQrencode() {
    for (const EncodeWorkload& w : EncodeWorkloads()) {
        RegisterMeasurement(
            w.name, w.what, "libqrencode 4.1", false, [&w](benchmark::State& state) {
                const int length = static_cast<int>(w.data.size());
                for (auto _ : state) {
                    QRcode* code = nullptr;
                    if (w.mask < 0) {
                        // Version 0 lets the library pick the smallest version that fits.
                        code = QRcode_encodeData(length, w.data.data(), 0, peerLevel[w.level]);
                    } else {
                        // The input object is built inside the timed loop, so its cost counts, as
                        // it does within QRcode_encodeData.
                        QRinput* input = QRinput_new2(0, peerLevel[w.level]);
                        // QRinput_append returns 0 on success. After a failure code stays null,
                        // and the check below ends the measurement.
                        if (input != nullptr &&
                            QRinput_append(input, QR_MODE_8, length, w.data.data()) == 0) {
                            code = QRcode_encodeMask(input, w.mask);
                        }
                        // QRcode_encodeMask does not take over the input, so it is freed here
                        // whether or not encoding succeeded.
                        QRinput_free(input);
                    }
                    if (code == nullptr) {
                        state.SkipWithError("libqrencode refused the workload");
                        break;
                    }
                    benchmark::DoNotOptimize(code->data[0]);
                    QRcode_free(code);
                }
            });
    }
}
