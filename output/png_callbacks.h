// The callbacks every libpng writer here gives it: its output needs no flush, and failures are
// the caller's to report, so libpng's own texts are not printed. libpng reports a failure by a
// long jump back into the frame that called setjmp, which therefore holds no object with a
// destructor.
#pragma once

#include <png.h>

namespace png_callbacks {

inline void FlushNothing(png_structp) {}

[[noreturn]] inline void JumpBack(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

inline void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace png_callbacks
