// ISA-L's erasure code for vantrel-cli, loaded on its first call (a set with recovery symbols,
// written or restored), so that a plain run does not map the library at start. As for libpng
// and zlib, the program's link sends its calls here (ld's --wrap); the tests call ISA-L
// directly.
#include <dlfcn.h>
#include <isa-l/erasure_code.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// ISA-L's soname for the interface of these headers.
constexpr char isalSoname[] = "libisal.so.2";

void* IsalFunction(const char* name) {
    static void* const library = dlopen(isalSoname, RTLD_NOW | RTLD_LOCAL);
    void* const function = library != nullptr ? dlsym(library, name) : nullptr;
    if (function == nullptr) {
        // The package depends on it; aborting beats a wrong recovery symbol or restore.
        constexpr char message[] = "vantrel-cli: ISA-L (libisal.so.2) could not be loaded\n";
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
        std::abort();
    }
    return function;
}

}  // namespace

extern "C" {

void __wrap_ec_init_tables(int k, int rows, unsigned char* a, unsigned char* tables) {
    static auto* const real =
        reinterpret_cast<decltype(ec_init_tables)*>(IsalFunction("ec_init_tables"));
    real(k, rows, a, tables);
}

void __wrap_ec_encode_data(int length, int k, int rows, unsigned char* tables, unsigned char** data,
                           unsigned char** coding) {
    static auto* const real =
        reinterpret_cast<decltype(ec_encode_data)*>(IsalFunction("ec_encode_data"));
    real(length, k, rows, tables, data, coding);
}

unsigned char __wrap_gf_inv(unsigned char a) {
    static auto* const real = reinterpret_cast<decltype(gf_inv)*>(IsalFunction("gf_inv"));
    return real(a);
}

int __wrap_gf_invert_matrix(unsigned char* in, unsigned char* out, const int n) {
    static auto* const real =
        reinterpret_cast<decltype(gf_invert_matrix)*>(IsalFunction("gf_invert_matrix"));
    return real(in, out, n);
}
}
