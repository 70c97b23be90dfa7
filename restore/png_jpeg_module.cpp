// The decoding module's exported functions. Nothing may be thrown across this C boundary.
#include "png_jpeg_module.h"

#include <cstring>
#include <string>

#include "translated_text.h"

// C linkage keeps the names unmangled, so that the client can look them up by the plain string;
// default visibility exports them from the shared library.
#define VANTREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Cuts the text to fit and ends it with a NUL: with 512 bytes, 600 characters become 511 and the
// NUL. A size of 0 writes nothing.
void Copy(const std::string& text, char* cause, std::size_t causeSize) {
    if (causeSize > 0) {
        const std::size_t length = std::min(text.size(), causeSize - 1);
        std::memcpy(cause, text.data(), length);
        cause[length] = '\0';
    }
}

}  // namespace

VANTREL_EXPORT int VantrelDecodePng(const unsigned char* file, std::size_t size,
                                    PixelDestination to, char* cause, std::size_t causeSize) {
    try {
        std::string text;
        if (DecodePng({file, size}, to, text)) {
            return 1;
        }
        Copy(text, cause, causeSize);
    } catch (...) {
        // Any exception is reported as lack of memory, such as a failed allocation of DecodePng's
        // working buffers.
        Copy(MarkedForTranslation("out of memory"), cause, causeSize);
    }
    return 0;
}

VANTREL_EXPORT int VantrelDecodeJpeg(const unsigned char* file, std::size_t size, int half,
                                     PixelDestination to, char* cause, std::size_t causeSize) {
    try {
        std::string text;
        if (DecodeJpeg({file, size}, half != 0, to, text)) {
            return 1;
        }
        Copy(text, cause, causeSize);
    } catch (...) {
        Copy(MarkedForTranslation("out of memory"), cause, causeSize);
    }
    return 0;
}

VANTREL_EXPORT int VantrelIsLargePhoto(const unsigned char* file, std::size_t size) {
    try {
        return IsLargePhoto({file, size}) ? 1 : 0;
    } catch (...) {
        // The same answer as IsLargePhoto gives for an unreadable header.
        return 0;
    }
}
