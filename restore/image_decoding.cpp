#include "image_decoding.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "image_header.h"

namespace {

struct LoaderState {
    bool tooLarge = false;
};

bool TooLarge(std::uint64_t width, std::uint64_t height) {
    return width > maxImagePixels || height > maxImagePixels || width * height > maxImagePixels;
}

// Refuses an oversized image of a format whose header is not read here before
// its pixels are allocated: a size of zero makes the loader stop with an error
// (a smaller size alone would have it decode the whole image and scale it).
void CheckSize(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
    auto* state = static_cast<LoaderState*>(data);
    if (width <= 0 || height <= 0 ||
        TooLarge(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
        state->tooLarge = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

}  // namespace

DocumentKind DocumentKindOf(std::span<const std::uint8_t> file) {
    switch (ReadImageHeader(file).format) {
        case ImageFormat::Pdf:
            return DocumentKind::Pdf;
        case ImageFormat::Svg:
            return DocumentKind::Svg;
        default:
            return DocumentKind::None;
    }
}

bool SvgDrawsOnlyItself(std::span<const std::uint8_t> file) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    for (const std::string_view refused :
         {"<image", "<feImage", "<!ENTITY", "xi:include", "<iframe"}) {
        if (text.find(refused) != std::string_view::npos) {
            return false;
        }
    }
    // References within the drawing start with '#'; any other points outside it.
    for (std::size_t at = text.find("href"); at != std::string_view::npos;
         at = text.find("href", at + 4)) {
        std::size_t value = text.find_first_not_of(" \t\r\n=", at + 4);
        if (value != std::string_view::npos && (text[value] == '"' || text[value] == '\'')) {
            const std::size_t first = text.find_first_not_of(" \t\r\n", value + 1);
            if (first != std::string_view::npos && text[first] != '#') {
                return false;
            }
        }
    }
    return true;
}

namespace {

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

}  // namespace

bool DecodeImage(std::span<const std::uint8_t> file, GreyImage& image, std::string& cause) {
    image = {};
    if (file.empty()) {
        cause = "ファイルが空です";
        return false;
    }
    if (DecodeMonochromeBmp(file, image)) {
        return true;
    }
    const ImageHeader header = ReadImageHeader(file);
    if (TooLarge(header.width, header.height)) {
        cause = "画像が大きすぎます";
        return false;
    }
    if (!header.complete) {
        cause = "画像が途中で切れています";
        return false;
    }
    if (header.format == ImageFormat::Svg && !SvgDrawsOnlyItself(file)) {
        cause = "ほかの画像やファイルを参照する SVG は読みません";
        return false;
    }

    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    LoaderState state;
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
        cause = "画像が大きすぎます";
    } else if (!written) {
        cause = TakeMessage(error, "画像の形式が分かりません");
        error = nullptr;
    } else if (!closed || pixbuf == nullptr) {
        cause = TakeMessage(closeError, "画像が途中で切れています");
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
