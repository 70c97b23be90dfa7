// zlib's CRC-32 for vantrel-cli, loaded on its first call (a set with
// recovery symbols), so that a plain run does not map zlib at start; libpng
// brings zlib along when a PNG is written. As for libpng, the program's link
// sends its calls here (ld's --wrap); the modules call zlib directly.
#include <dlfcn.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>

namespace {

// zlib's soname on every system whose zlib.h has this interface.
constexpr char zlibSoname[] = "libz.so.1";

void* ZlibFunction(const char* name) {
    static void* const library = dlopen(zlibSoname, RTLD_NOW | RTLD_LOCAL);
    void* const function = library != nullptr ? dlsym(library, name) : nullptr;
    if (function == nullptr) {
        // zlib is part of every Debian system (the package depends on it);
        // aborting beats a wrong check sum.
        constexpr char message[] = "vantrel-cli: zlib (libz.so.1) could not be loaded\n";
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
        std::abort();
    }
    return function;
}

}  // namespace

extern "C" uLong __wrap_crc32(uLong crc, const Bytef* bytes, uInt length) {
    static auto* const real = reinterpret_cast<decltype(crc32)*>(ZlibFunction("crc32"));
    return real(crc, bytes, length);
}
