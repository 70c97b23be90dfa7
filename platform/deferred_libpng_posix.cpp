// libpng for vantrel-cli, loaded when a run writes its first PNG.
//
// Linked in the usual way, the shared libpng (and with it zlib and libm)
// would be mapped and relocated at every start, though most runs write a BMP
// or text and never call it: about a tenth of a plain run's time. The
// program's link sends its calls of libpng here instead (ld's --wrap,
// VANTREL_DEFERRED_LIBPNG_WRAPS), and the first of them loads the system's
// libpng by its soname. Only the program is affected: the modules it loads
// (the sheet module, GdkPixbuf) call the same library directly.
#include <png.h>

#include <cerrno>
#include <cstdlib>

#include "deferred_library.h"

namespace {

#define VANTREL_TEXT_OF(value) #value
#define VANTREL_TEXT(value) VANTREL_TEXT_OF(value)

DeferredLibrary& Libpng() noexcept {
    // The library the headers belong to: libpng16.so.16.
    static DeferredLibrary library(
        "libpng" VANTREL_TEXT(PNG_LIBPNG_VER_DLLNUM) ".so." VANTREL_TEXT(PNG_LIBPNG_VER_SONUM));
    return library;
}

// Every call but the first comes after png_create_write_struct has loaded the library.
template <typename Function>
Function* Required(const char* name) noexcept {
    return Libpng().Required<Function>(name);
}

}  // namespace

extern "C" {
// The linker's --wrap names.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)

// The first call: without the library there is no writer, as when memory
// runs out, and the cause the caller reports says why.
png_structp __wrap_png_create_write_struct(png_const_charp version, png_voidp errorContext,
                                           png_error_ptr onError, png_error_ptr onWarning) {
    static auto* const real =
        Libpng().Find<decltype(png_create_write_struct)>("png_create_write_struct");
    if (real == nullptr) {
        errno = Libpng().LackedMemory() ? ENOMEM : ELIBACC;
        return nullptr;
    }
    return real(version, errorContext, onError, onWarning);
}

png_infop __wrap_png_create_info_struct(png_const_structrp png) {
    static auto* const real = Required<decltype(png_create_info_struct)>("png_create_info_struct");
    return real(png);
}

// Called on every way out, also when no writer was made.
void __wrap_png_destroy_write_struct(png_structpp png, png_infopp info) {
    if (png == nullptr || *png == nullptr) {
        return;
    }
    static auto* const real =
        Required<decltype(png_destroy_write_struct)>("png_destroy_write_struct");
    real(png, info);
}

[[noreturn]] void __wrap_png_error(png_const_structrp png, png_const_charp message) {
    static auto* const real = Required<decltype(png_error)>("png_error");
    real(png, message);
    std::abort();  // libpng's error function never returns
}

[[noreturn]] void __wrap_png_longjmp(png_const_structrp png, int value) {
    static auto* const real = Required<decltype(png_longjmp)>("png_longjmp");
    real(png, value);
    std::abort();
}

jmp_buf* __wrap_png_set_longjmp_fn(png_structrp png, png_longjmp_ptr jump, size_t size) {
    static auto* const real = Required<decltype(png_set_longjmp_fn)>("png_set_longjmp_fn");
    return real(png, jump, size);
}

png_voidp __wrap_png_get_io_ptr(png_const_structrp png) {
    static auto* const real = Required<decltype(png_get_io_ptr)>("png_get_io_ptr");
    return real(png);
}

void __wrap_png_set_write_fn(png_structrp png, png_voidp io, png_rw_ptr write,
                             png_flush_ptr flush) {
    static auto* const real = Required<decltype(png_set_write_fn)>("png_set_write_fn");
    real(png, io, write, flush);
}

void __wrap_png_set_IHDR(png_const_structrp png, png_inforp info, png_uint_32 width,
                         png_uint_32 height, int bitDepth, int colourType, int interlace,
                         int compression, int filter) {
    static auto* const real = Required<decltype(png_set_IHDR)>("png_set_IHDR");
    real(png, info, width, height, bitDepth, colourType, interlace, compression, filter);
}

void __wrap_png_set_pHYs(png_const_structrp png, png_inforp info, png_uint_32 xPerUnit,
                         png_uint_32 yPerUnit, int unit) {
    static auto* const real = Required<decltype(png_set_pHYs)>("png_set_pHYs");
    real(png, info, xPerUnit, yPerUnit, unit);
}

void __wrap_png_set_compression_level(png_structrp png, int level) {
    static auto* const real =
        Required<decltype(png_set_compression_level)>("png_set_compression_level");
    real(png, level);
}

void __wrap_png_set_compression_strategy(png_structrp png, int strategy) {
    static auto* const real =
        Required<decltype(png_set_compression_strategy)>("png_set_compression_strategy");
    real(png, strategy);
}

void __wrap_png_set_compression_window_bits(png_structrp png, int windowBits) {
    static auto* const real =
        Required<decltype(png_set_compression_window_bits)>("png_set_compression_window_bits");
    real(png, windowBits);
}

void __wrap_png_set_filter(png_structrp png, int method, int filters) {
    static auto* const real = Required<decltype(png_set_filter)>("png_set_filter");
    real(png, method, filters);
}

void __wrap_png_write_info(png_structrp png, png_const_inforp info) {
    static auto* const real = Required<decltype(png_write_info)>("png_write_info");
    real(png, info);
}

void __wrap_png_write_row(png_structrp png, png_const_bytep row) {
    static auto* const real = Required<decltype(png_write_row)>("png_write_row");
    real(png, row);
}

void __wrap_png_write_end(png_structrp png, png_inforp info) {
    static auto* const real = Required<decltype(png_write_end)>("png_write_end");
    real(png, info);
}

// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)
}  // extern "C"
