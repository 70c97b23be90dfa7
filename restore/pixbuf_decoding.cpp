// Images of the formats GdkPixbuf's loaders read beyond PNG and JPEG (GIF,
// TIFF, PNM, BMP of any depth, ICO and others), decoded to grey in the page
// module, so that restoring a PNG, a JPEG or the tool's own BMP never loads
// GdkPixbuf.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bmp_reader.h"
#include "page_rendering.h"
#include "translated_text.h"

#define VANTREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct LoaderState {
    std::uint64_t maxPixels = 0;
    bool tooLarge = false;
};

// Refuses an oversized image of a format whose header is not read here before
// its pixels are allocated: a size of zero makes the loader stop with an error
// (a smaller size alone would have it decode the whole image and scale it).
void CheckSize(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
    auto* state = static_cast<LoaderState*>(data);
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > state->maxPixels) {
        state->tooLarge = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

std::string TakeMessage(GError* error, const char* fallback) {
    std::string message = error != nullptr && error->message != nullptr ? error->message : fallback;
    if (error != nullptr) {
        g_error_free(error);
    }
    return message;
}

// ITU-R BT.601 weights in 1/1024; alpha blends towards a white background.
void ToGrey(GdkPixbuf* pixbuf, GreyImage& image) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    std::uint8_t* out = image.pixels.data();
    for (int y = 0; y < height; ++y) {
        const guint8* p = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += channels) {
            unsigned grey = channels >= 3 ? (306u * p[0] + 601u * p[1] + 117u * p[2]) >> 10 : p[0];
            if (alpha) {
                const unsigned a = p[channels - 1];
                grey = (grey * a + 255u * (255u - a)) / 255u;
            }
            *out++ = static_cast<std::uint8_t>(grey);
        }
    }
}

bool Decode(std::span<const std::uint8_t> file, std::uint64_t maxPixels, GreyImage& image,
            std::string& cause) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    LoaderState state;
    state.maxPixels = maxPixels;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(CheckSize), &state);
    GError* error = nullptr;
    // In pieces, so that nothing more is decoded once the size is refused.
    constexpr std::size_t piece = 64 * 1024;
    bool written = true;
    for (std::size_t at = 0; written && !state.tooLarge && at < file.size(); at += piece) {
        written = gdk_pixbuf_loader_write(loader, file.data() + at,
                                          std::min(piece, file.size() - at), &error) != FALSE;
    }
    // Closing is needed even after a failed write, and reports a truncated file.
    GError* closeError = nullptr;
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &closeError : nullptr) != FALSE;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    bool decoded = false;
    if (state.tooLarge) {
        cause = Translated("the image is too large");
    } else if (!written) {
        cause = TakeMessage(error, Translated("the image's format is unknown"));
        error = nullptr;
    } else if (!closed || pixbuf == nullptr) {
        cause = TakeMessage(closeError, Translated("the image is cut short"));
        closeError = nullptr;
    } else {
        ToGrey(pixbuf, image);
        decoded = true;
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    if (closeError != nullptr) {
        g_error_free(closeError);
    }
    g_object_unref(loader);
    return decoded;
}

}  // namespace

VANTREL_EXPORT int VantrelDecodeImage(const unsigned char* file, std::size_t size,
                                      std::uint64_t maxPixels, VantrelPageSink sink, void* context,
                                      char* cause, std::size_t causeSize) {
    std::string reason;
    try {
        GreyImage image;
        if (Decode({file, size}, maxPixels, image, reason)) {
            sink(context, image.pixels.data(), image.width, image.height);
            return 1;
        }
    } catch (...) {
        reason = Translated("out of memory");
    }
    if (causeSize > 0) {
        std::snprintf(cause, causeSize, "%s", reason.c_str());
    }
    return 0;
}
