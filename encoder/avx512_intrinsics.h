// The AVX-512 intrinsics, for the files built with AVX-512 only. GCC 12's own header starts some
// intrinsics from an undefined register, which its uninitialised-use warnings then report at the
// header's lines; they are silenced for the header alone.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
