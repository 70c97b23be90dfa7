// Vantrel's encoder on the shared workloads: one record from the heap, as the image output
// uses it, encoding again and again; once as the project builds it (-O3) and once from the
// benchmark's -O2 build of the same sources, loaded as a module.
#include <dlfcn.h>

#include <cstring>
#include <memory>

#include "symbol_encoder.h"
#include "workloads.h"

namespace {

using EncodeFunction = int (*)(SymbolEncoder*, int, int, const std::uint8_t*, int);

int EncodeAtO3(SymbolEncoder* encoder, int level, int mask, const std::uint8_t* data, int length) {
    return encoder->Encode(level, 0, 1, mask, data, length);
}

EncodeFunction LoadEncodeAtO2() {
    static const EncodeFunction function = [] {
        void* module = dlopen(VANTREL_ENCODER_O2_MODULE, RTLD_NOW | RTLD_LOCAL);
        EncodeFunction f = nullptr;
        if (module != nullptr) {
            void* address = dlsym(module, "VantrelEncodeAtO2");
            std::memcpy(&f, &address, sizeof f);
        }
        return f;  // the module stays loaded for the life of the process
    }();
    return function;
}

void MeasureEncode(benchmark::State& state, const EncodeWorkload& w, EncodeFunction encode) {
    if (encode == nullptr) {
        state.SkipWithError("the -O2 build of the encoder was not found");
        return;
    }
    auto encoder = std::make_unique<SymbolEncoder>();
    const int length = static_cast<int>(w.data.size());
    for (auto _ : state) {
        const int ok = encode(encoder.get(), w.level, w.mask, w.data.data(), length);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(encoder->modules[0][0]);
        if (ok != 1) {
            state.SkipWithError("Encode refused the workload");
            break;
        }
    }
}

}  // namespace

void RegisterVantrelEncode() {
    for (const EncodeWorkload& w : EncodeWorkloads()) {
        RegisterMeasurement(w.name, w.what, "Vantrel", true,
                            [&w](benchmark::State& state) { MeasureEncode(state, w, EncodeAtO3); });
        RegisterMeasurement(
            w.name, w.what, "Vantrel built with -O2", true,
            [&w](benchmark::State& state) { MeasureEncode(state, w, LoadEncodeAtO2()); });
    }
}
