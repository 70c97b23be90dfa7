#include "processor_features.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <cpuid.h>
// The C library's header is written for C (_Bool), which Clang does not take as C++.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>
#define VANTREL_LEAVES_FROM_LIBC 1
#endif
#endif

namespace {

#if defined(__GNUC__) && defined(__x86_64__)
// The CPUID registers the features are read from.
struct CpuidLeaves {
    unsigned leaf1c = 0;  // leaf 1, ECX
    unsigned leaf7b = 0;  // leaf 7 subleaf 0, EBX and ECX
    unsigned leaf7c = 0;
};

#if defined(VANTREL_LEAVES_FROM_LIBC)
// The GNU C library asked CPUID at its start and keeps the registers: reading
// them costs no further CPUID, which a hypervisor traps (four of them took
// about 40 µs of a whole run here).
bool ReadLeaves(CpuidLeaves& leaves) {
    leaves.leaf1c =
        __x86_get_cpuid_feature_leaf(CPUID_INDEX_1)->cpuid_array[cpuid_register_index_ecx];
    const cpuid_feature* seven = __x86_get_cpuid_feature_leaf(CPUID_INDEX_7);
    leaves.leaf7b = seven->cpuid_array[cpuid_register_index_ebx];
    leaves.leaf7c = seven->cpuid_array[cpuid_register_index_ecx];
    return true;
}
#else
bool ReadLeaves(CpuidLeaves& leaves) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    leaves.leaf1c = ecx;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
        leaves.leaf7b = ebx;
        leaves.leaf7c = ecx;
    }
    return true;
}
#endif

// The register state that the operating system saves on a switch (XCR0): without it the wide
// registers are not usable even where the processor has them.
unsigned long long SavedRegisterState() {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

ProcessorFeatures Ask() {
    ProcessorFeatures f;
    CpuidLeaves leaves;
    if (!ReadLeaves(leaves)) {
        return f;
    }
    const unsigned ecx = leaves.leaf1c;
    f.popcount = (ecx & bit_POPCNT) != 0;
    const bool osSavesState = (ecx & bit_OSXSAVE) != 0;
    const bool hasAvx = (ecx & bit_AVX) != 0;
    const unsigned leaf7b = leaves.leaf7b;
    const unsigned leaf7c = leaves.leaf7c;
    f.bmi2 = (leaf7b & bit_BMI2) != 0;
    const unsigned long long state = osSavesState ? SavedRegisterState() : 0;
    const bool ymmSaved = (state & 0x6) == 0x6;    // SSE and AVX state
    const bool zmmSaved = (state & 0xE6) == 0xE6;  // and the opmask and upper ZMM state
    f.avx2 = hasAvx && ymmSaved && (leaf7b & bit_AVX2) != 0 && f.popcount;
    f.avx512 = f.avx2 && zmmSaved && (leaf7b & bit_AVX512F) != 0 && (leaf7b & bit_AVX512BW) != 0 &&
               (leaf7b & bit_AVX512VL) != 0 && (leaf7c & bit_AVX512VPOPCNTDQ) != 0;
    f.gfni = f.avx2 && (leaf7c & bit_GFNI) != 0;
    f.avx512vbmi = f.avx512 && (leaf7c & bit_AVX512VBMI) != 0;
    return f;
}
#else
ProcessorFeatures Ask() {
    return {};
}
#endif

}  // namespace

const ProcessorFeatures& Processor() {
    static const ProcessorFeatures features = Ask();
    return features;
}
