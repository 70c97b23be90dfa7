// Vantrel's encoder on the shared workloads: one record from the heap, as the image output
// uses it, encoding again and again.
#include <memory>

#include "symbol_encoder.h"
#include "workloads.h"

void RegisterVantrelEncode() {
    for (const EncodeWorkload& w : EncodeWorkloads()) {
        RegisterMeasurement(w.name, w.what, "Vantrel", true, [&w](benchmark::State& state) {
            auto encoder = std::make_unique<SymbolEncoder>();
            const int length = static_cast<int>(w.data.size());
            for (auto _ : state) {
                const int ok = encoder->Encode(w.level, 0, 1, w.mask, w.data.data(), length);
                benchmark::DoNotOptimize(ok);
                benchmark::DoNotOptimize(encoder->modules[0][0]);
                if (ok != 1) {
                    state.SkipWithError("Encode refused the workload");
                    break;
                }
            }
        });
    }
}
