// The instruction-set extensions that the encoder's wide paths use, asked of the processor once.
#pragma once

struct ProcessorFeatures {
    bool popcount = false;
    bool bmi2 = false;  // bit deposit and extract
    bool avx2 = false;
    // AVX-512 F, BW and VL with the vector popcount, and the operating system saving the wide
    // registers.
    bool avx512 = false;
    bool gfni = false;        // Galois-field affine transforms and multiplies, on AVX vectors
    bool avx512vbmi = false;  // byte permutes across a whole AVX-512 register
};

// Asked on the first call, not at start-up: the compiler's own feature check would add a start-up
// routine to every program that links the encoder, and CPUID is slow under a hypervisor. The CPUID
// registers are read from the GNU C library where its header serves (it asked them at its own
// start, in GCC builds); elsewhere CPUID is asked. All false where the processor is not x86-64 or
// the compiler not GCC or Clang.
const ProcessorFeatures& Processor();
