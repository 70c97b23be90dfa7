/*
 * Turns a PDF or SVG held in memory into 8-bit grey pixels and passes them to the caller's sink.
 * VantrelDrawPages picks DrawPdf or DrawSvg by format; each measures its drawing, takes a scale
 * from FittingScale, and has DrawGrey paint and convert it through a callback. Failure reasons
 * travel back as a std::string and reach the caller's C buffer only at the end, where exceptions
 * are stopped too. The pages of a PDF share one grey buffer, so a sink must copy what it wants to
 * keep.
 */
#include "page_rendering.h"
#include "translated_text.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#define VANTREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr double dotsPerInch = 300;
constexpr double smallestLongerSide = 2400;

// snprintf cuts a long text to causeSize - 1 bytes and still ends it with NUL. The text goes
// through "%s" because a library's message may itself contain a percent sign.
void SetCause(char* cause, std::size_t causeSize, const std::string& text) {
    if (causeSize > 0) {
        std::snprintf(cause, causeSize, "%s", text.c_str());
    }
}

// Takes ownership of `error`: the message is copied before the error is freed, so the caller must
// not use the pointer again. A null error gives the fallback.
std::string TakeMessage(GError* error, const char* fallback) {
    std::string message = error != nullptr && error->message != nullptr ? error->message : fallback;
    if (error != nullptr) {
        g_error_free(error);
    }
    return message;
}

// The pixel size of a drawing of `width` x `height` units at `scale` pixels per
// unit, shrunk to stay within maxPixels.
double FittingScale(double width, double height, double scale, std::uint64_t maxPixels) {
    // A 100 x 50 drawing at scale 1 has a longer side of 100, so the scale becomes 24 and the
    // result 2400 x 1200.
    if (std::max(width, height) * scale < smallestLongerSide) {
        scale = smallestLongerSide / std::max(width, height);
    }
    const double pixels = width * scale * height * scale;
    if (pixels > static_cast<double>(maxPixels)) {
        // Comes after the enlargement, so the pixel limit wins over the smallest size. Both sides
        // shrink, hence the square root: 2,880,000 pixels against a limit of 720,000 halve the
        // scale.
        scale *= std::sqrt(static_cast<double>(maxPixels) / pixels);
    }
    return scale;
}

// A white page of width x height pixels, drawn by `draw` on a cairo context, then made grey.
template <typename Draw>
bool DrawGrey(int width, int height, Draw draw, std::vector<std::uint8_t>& grey) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // On failure cairo returns a surface in an error state, not null, and it still has to be
    // destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const bool drawn = draw(cr);
    cairo_destroy(cr);
    // Pending drawing must reach the memory before the pixels are read directly.
    cairo_surface_flush(surface);
    grey.resize(static_cast<std::size_t>(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride, which counts bytes and may include padding after the last
        // pixel.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        std::uint8_t* out = grey.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            // RGB24 keeps red in bits 16-23, green in 8-15 and blue in 0-7 of a native 32-bit
            // word. The weights add up to 1024, so white gives 255 * 1024 >> 10 = 255.
            out[x] = static_cast<std::uint8_t>(
                (306u * ((p >> 16) & 255) + 601u * ((p >> 8) & 255) + 117u * (p & 255)) >> 10);
        }
    }
    cairo_surface_destroy(surface);
    return drawn;
}

int DrawPdf(const unsigned char* file, std::size_t size, std::uint64_t maxPixels, int maxPages,
            VantrelPageSink sink, void* context, std::string& cause) {
    // The bytes are wrapped, not copied, so `file` must stay valid until the document is released.
    GBytes* bytes = g_bytes_new_static(file, size);
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, &error);
    g_bytes_unref(bytes);
    if (document == nullptr) {
        cause = TakeMessage(error, Translated("the PDF cannot be read"));
        return 0;
    }
    const int pages = poppler_document_get_n_pages(document);
    int result = 1;
    if (pages > maxPages) {
        cause = FormattedText(Translated("too many pages (%d pages; up to %d are read)"),
                              static_cast<int>(pages), static_cast<int>(maxPages));
        result = 0;
    }
    std::vector<std::uint8_t> grey;
    for (int i = 0; result == 1 && i < pages; ++i) {
        PopplerPage* page = poppler_document_get_page(document, i);
        if (page == nullptr) {
            continue;
        }
        double width = 0;
        double height = 0;
        poppler_page_get_size(page, &width, &height);
        if (width > 0 && height > 0) {
            // PDF sizes are in points, 72 to the inch, so the starting scale is about 4.17 pixels
            // a point.
            const double scale = FittingScale(width, height, dotsPerInch / 72, maxPixels);
            // A very narrow page could round down to 0 pixels; it gets at least one.
            const int w = std::max(1, static_cast<int>(width * scale));
            const int h = std::max(1, static_cast<int>(height * scale));
            const bool drawn = DrawGrey(
                w, h,
                [&](cairo_t* cr) {
                    cairo_scale(cr, scale, scale);
                    poppler_page_render_for_printing(page, cr);
                    return true;
                },
                grey);
            // The callback returns true in every case, so false here means that the surface could
            // not be created.
            if (!drawn) {
                cause = Translated("the page cannot be drawn (out of memory)");
                result = 0;
            } else if (sink(context, grey.data(), w, h) == 0) {
                // The break skips the release at the end of the loop body. `result` stays 1, since
                // a sink that stops is no failure.
                g_object_unref(page);
                break;
            }
        }
        g_object_unref(page);
    }
    g_object_unref(document);
    return result;
}

int DrawSvg(const unsigned char* file, std::size_t size, std::uint64_t maxPixels,
            VantrelPageSink sink, void* context, std::string& cause) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(file, size, &error);
    if (handle == nullptr) {
        cause = TakeMessage(error, Translated("the SVG cannot be read"));
        return 0;
    }
    // Set before the size is asked for, so that physical lengths convert at this resolution: a
    // width of 1in becomes 300 pixels.
    rsvg_handle_set_dpi(handle, dotsPerInch);
    gdouble width = 0;
    gdouble height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        gboolean hasWidth = FALSE;
        gboolean hasHeight = FALSE;
        gboolean hasViewBox = FALSE;
        RsvgLength w{};
        RsvgLength h{};
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox,
                                             &viewBox);
        // Without a size in pixels, as with percentage lengths, the viewBox gives the proportions:
        // 300 x 200 units are then enlarged eightfold to 2400 x 1600.
        width = hasViewBox ? viewBox.width : 0;
        height = hasViewBox ? viewBox.height : 0;
    }
    int result = 1;
    // Written as a negation so that a NaN size is refused as well.
    if (!(width > 0 && height > 0)) {
        cause = Translated("the SVG's size is unknown");
        result = 0;
    } else {
        const double scale = FittingScale(width, height, 1, maxPixels);
        const int w = std::max(1, static_cast<int>(width * scale));
        const int h = std::max(1, static_cast<int>(height * scale));
        std::vector<std::uint8_t> grey;
        GError* renderError = nullptr;
        const bool drawn = DrawGrey(
            w, h,
            [&](cairo_t* cr) {
                // librsvg fits the document to this viewport, so the context needs no cairo_scale
                // as in DrawPdf.
                const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
                return rsvg_handle_render_document(handle, cr, &viewport, &renderError) != FALSE;
            },
            grey);
        // renderError is still null when the surface could not be created; the fallback text
        // covers that.
        if (!drawn) {
            cause = TakeMessage(renderError, Translated("the SVG cannot be drawn"));
            result = 0;
        } else {
            // The sink's answer is not needed: an SVG is a single page, with nothing left to stop.
            sink(context, grey.data(), w, h);
        }
    }
    g_object_unref(handle);
    return result;
}

}  // namespace

VANTREL_EXPORT int VantrelDrawPages(const unsigned char* file, std::size_t size, int format,
                                    std::uint64_t maxPixels, int maxPages, VantrelPageSink sink,
                                    void* context, char* cause, std::size_t causeSize) {
    std::string reason;
    int result = 0;
    // No C++ exception may leave a function with a C interface; a failed vector allocation ends
    // here as a result of 0.
    try {
        result = format == VantrelPagePdf
                     ? DrawPdf(file, size, maxPixels, maxPages, sink, context, reason)
                 : format == VantrelPageSvg ? DrawSvg(file, size, maxPixels, sink, context, reason)
                                            : 0;
    } catch (...) {
        reason = Translated("out of memory");
        result = 0;
    }
    if (result == 0) {
        // The reason is still empty when `format` is neither PDF nor SVG, which selects the
        // general text.
        SetCause(cause, causeSize,
                 reason.empty() ? std::string(Translated("a format that cannot be read")) : reason);
    }
    return result;
}
