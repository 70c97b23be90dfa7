// ISA-L's erasure code for vantrel-cli, loaded on its first call (a set with recovery symbols,
// written or restored), so that a plain run does not map the library at start. As for libpng
// and zlib, the program's link sends its calls here (ld's --wrap); the tests call ISA-L
// directly. The recovery code loads DeferredIsal() before it calls ISA-L, and reports the
// loader's reason when that fails.
#include <isa-l/erasure_code.h>

#include "deferred_library.h"

extern "C" {
// The linker's --wrap names.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)

void __wrap_ec_init_tables(int k, int rows, unsigned char* a, unsigned char* tables) {
    static auto* const real = DeferredIsal().Required<decltype(ec_init_tables)>("ec_init_tables");
    real(k, rows, a, tables);
}

void __wrap_ec_encode_data(int length, int k, int rows, unsigned char* tables, unsigned char** data,
                           unsigned char** coding) {
    static auto* const real = DeferredIsal().Required<decltype(ec_encode_data)>("ec_encode_data");
    real(length, k, rows, tables, data, coding);
}

unsigned char __wrap_gf_inv(unsigned char a) {
    static auto* const real = DeferredIsal().Required<decltype(gf_inv)>("gf_inv");
    return real(a);
}

int __wrap_gf_invert_matrix(unsigned char* in, unsigned char* out, const int n) {
    static auto* const real =
        DeferredIsal().Required<decltype(gf_invert_matrix)>("gf_invert_matrix");
    return real(in, out, n);
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)
}
