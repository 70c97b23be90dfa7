// zlib's CRC-32 for vantrel-cli, loaded on its first call (a set with
// recovery symbols), so that a plain run does not map zlib at start; libpng
// brings zlib along when a PNG is written. As for libpng, the program's link
// sends its calls here (ld's --wrap); the modules call zlib directly. The
// recovery code loads DeferredZlib() before it calls crc32, and reports the
// loader's reason when that fails.
#include <zlib.h>

#include "deferred_library.h"

// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): the linker's name
extern "C" uLong __wrap_crc32(uLong crc, const Bytef* bytes, uInt length) {
    static auto* const real = DeferredZlib().Required<decltype(crc32)>("crc32");
    return real(crc, bytes, length);
}
