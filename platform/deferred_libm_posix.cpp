// The four functions of the C maths library that the statically linked libpng
// refers to (for gamma tables and for writing floating-point chunks, which
// vantrel-cli never asks for), bound to the system's libm on their first call.
//
// Without them the program would name libm among the libraries it needs, and
// every run would map it and have the dynamic linker resolve its indirect
// functions at start: about 370 KB of the process's memory and a share of its
// start-up, for calls that are never made. The program's link redirects
// libpng's references here (ld's --wrap), so no other library is affected:
// the modules it loads keep calling libm directly.
#include <dlfcn.h>
#include <gnu/lib-names.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// libm ships with the C library itself, so it is always there to load; a
// system without it cannot run this program at all, and aborting beats
// returning a wrong number.
void* MathFunction(const char* name) {
    static void* const library = dlopen(LIBM_SO, RTLD_NOW | RTLD_LOCAL);
    void* const function = library != nullptr ? dlsym(library, name) : nullptr;
    if (function == nullptr) {
        constexpr char message[] =
            "vantrel-cli: the C maths library " LIBM_SO " could not be loaded\n";
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
        std::abort();
    }
    return function;
}

template <typename Function>
Function* Bound(const char* name) {
    return reinterpret_cast<Function*>(MathFunction(name));
}

}  // namespace

extern "C" {

double __wrap_pow(double base, double exponent) {
    static auto* const real = Bound<double(double, double)>("pow");
    return real(base, exponent);
}

double __wrap_floor(double value) {
    static auto* const real = Bound<double(double)>("floor");
    return real(value);
}

double __wrap_frexp(double value, int* exponent) {
    static auto* const real = Bound<double(double, int*)>("frexp");
    return real(value, exponent);
}

double __wrap_modf(double value, double* whole) {
    static auto* const real = Bound<double(double, double*)>("modf");
    return real(value, whole);
}

}  // extern "C"
