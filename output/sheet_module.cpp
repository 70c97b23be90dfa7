// The sheet module: a set's symbols on printable pages, drawn with cairo as PDF (every page in
// one file), PNG (300 pixels per inch, one file per page) or SVG (one file per page).
#include "sheet_module.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "sheet_layout.h"

namespace {

constexpr double dotsPerMm = dotsPerInch / 25.4;
constexpr const char* fontFamily = "IPAGothic";  // Japanese and Latin glyphs, in the tree's fonts

// cairo accepts only UTF-8: any byte that is not part of a well-formed sequence (a file name in
// another encoding) is shown as U+FFFD instead of ending the drawing.
std::string ValidUtf8(const char* text) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    while (*p != 0) {
        int length = *p < 0x80           ? 1
                     : (*p >> 5) == 0x6  ? 2
                     : (*p >> 4) == 0xE  ? 3
                     : (*p >> 3) == 0x1E ? 4
                                         : 0;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                length = 0;
                break;
            }
        }
        if (length == 0 || *p < 0x20 || *p == 0x7F) {
            out += length == 0 ? "\xEF\xBF\xBD" : "?";  // control characters would not print
            p += length == 0 ? 1 : length;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
        p += length;
    }
    return out;
}

// PDF and SVG surfaces measure in points, a PNG surface in pixels of one dot each.
double UnitsPerDot(SheetFormat format) {
    return format == SheetFormat::Png ? 1.0 : 72.0 / dotsPerInch;
}

// Text at `x` (its left end, or its middle when `centred`) on the baseline `baseline`, dots.
void ShowText(cairo_t* cr, double x, double baseline, double sizeMm, const std::string& text,
              bool centred, bool bold) {
    cairo_select_font_face(cr, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, sizeMm * dotsPerMm);
    if (centred) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        x -= extents.x_advance / 2;
    }
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
}

// The dark modules as one path of horizontal runs, filled once: no seams between modules in any
// viewer, and a small file.
void DrawSymbol(cairo_t* cr, const VantrelSheetSymbol& symbol, const SheetGeometry& g,
                const CellPlace& place) {
    const int module = g.module;
    const int left = place.x + sheetQuietZoneModules * module;
    const int top = place.y + sheetQuietZoneModules * module;
    const int side = symbol.side;
    for (int y = 0; y < side; ++y) {
        const unsigned char* row = symbol.modules + static_cast<std::size_t>(y) * side;
        for (int x = 0; x < side;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < side && row[x] != 0) {
                ++x;
            }
            cairo_rectangle(cr, left + start * module, top + y * module, (x - start) * module,
                            module);
        }
    }
    cairo_fill(cr);
}

// One page in dots: the surface is scaled so that a dot is a pixel of a PNG sheet.
void DrawPage(cairo_t* cr, SheetFormat format, const VantrelSheetRequest& request,
              const SheetGeometry& g, const PaperSize& paper, int page, int pages) {
    cairo_save(cr);
    cairo_scale(cr, UnitsPerDot(format), UnitsPerDot(format));
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);

    const double mm = dotsPerMm;
    ShowText(cr, sheetMargin, sheetMargin + 4.5 * mm, 4.2, ValidUtf8(request.heading), false, true);
    ShowText(cr, sheetMargin, sheetMargin + 10.5 * mm, 3.2, ValidUtf8(request.restoreLine), false,
             false);
    char footer[96];
    std::snprintf(footer, sizeof footer, "%d / %d ページ    モジュール %.2f mm", page + 1, pages,
                  DotsToMm(g.module));
    ShowText(cr, paper.width / 2.0, paper.height - sheetMargin - 1.5 * mm, 3.0, footer, true,
             false);

    // Modules on whole dots need no smoothing, and a PNG gets no grey edges.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const int perPage = g.columns * g.rows;
    for (int index = page * perPage; index < request.count && index < (page + 1) * perPage;
         ++index) {
        const CellPlace place = CellPlaceOf(g, index);
        DrawSymbol(cr, request.symbols[index], g, place);
        char label[32];
        std::snprintf(label, sizeof label, "%d / %d", index + 1, request.count);
        ShowText(cr, place.x + g.cell / 2.0, place.y + g.cell + 4.5 * mm, 4.5, label, true, true);
    }
    cairo_restore(cr);
}

struct PageStream {
    const VantrelSheetRequest* request;
    int page;
    bool failed;
};

cairo_status_t WritePiece(void* closure, const unsigned char* data, unsigned int length) {
    auto* stream = static_cast<PageStream*>(closure);
    if (stream->failed ||
        stream->request->write(stream->request->closure, stream->page, data, length) == 0) {
        stream->failed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// Draws page after page on `surface` (a PDF) or on one new surface per page; true when every
// byte was written.
int DrawSheet(const VantrelSheetRequest& request) {
    const auto format = static_cast<SheetFormat>(request.format);
    const PaperSize paper = paperSizes[request.paper == 1 ? 1 : 0];
    int side = 0;
    for (int i = 0; i < request.count; ++i) {
        side = request.symbols[i].side > side ? request.symbols[i].side : side;
    }
    const SheetGeometry g = SheetGeometryFor(static_cast<Paper>(request.paper == 1 ? 1 : 0), side);
    const int pages = SheetPages(g, request.count);
    const double width = paper.width * UnitsPerDot(format);
    const double height = paper.height * UnitsPerDot(format);

    if (format == SheetFormat::Pdf) {
        PageStream stream{&request, 0, false};
        cairo_surface_t* surface =
            cairo_pdf_surface_create_for_stream(WritePiece, &stream, width, height);
        cairo_t* cr = cairo_create(surface);
        for (int page = 0; page < pages; ++page) {
            DrawPage(cr, format, request, g, paper, page, pages);
            cairo_show_page(cr);
        }
        const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        return drawn && finished && !stream.failed ? 1 : 0;
    }

    for (int page = 0; page < pages; ++page) {
        PageStream stream{&request, page, false};
        cairo_surface_t* surface =
            format == SheetFormat::Svg
                ? cairo_svg_surface_create_for_stream(WritePiece, &stream, width, height)
                : cairo_image_surface_create(CAIRO_FORMAT_RGB24, paper.width, paper.height);
        cairo_t* cr = cairo_create(surface);
        DrawPage(cr, format, request, g, paper, page, pages);
        bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        if (ok && format == SheetFormat::Png) {
            ok = cairo_surface_write_to_png_stream(surface, WritePiece, &stream) ==
                 CAIRO_STATUS_SUCCESS;
        }
        cairo_surface_finish(surface);
        ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && !stream.failed;
        cairo_surface_destroy(surface);
        if (!ok) {
            return 0;
        }
    }
    return pages;
}

// cairo and fontconfig keep process-wide caches that they never free; unmapping
// them with the module would leave those caches unreachable (and a second load
// would build them again). So the module stays mapped once it has drawn.
void StayLoaded() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&StayLoaded), &self) != 0 && self.dli_fname != nullptr) {
        dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int VantrelDrawSheet(
    const VantrelSheetRequest* request) {
    if (request == nullptr || request->write == nullptr || request->symbols == nullptr ||
        request->count < 1 || request->count > 16 || request->format < 0 || request->format > 2) {
        return 0;
    }
    for (int i = 0; i < request->count; ++i) {
        const VantrelSheetSymbol& symbol = request->symbols[i];
        if (symbol.side < 21 || symbol.side > 177 || symbol.modules == nullptr) {
            return 0;
        }
    }
    StayLoaded();
    // Nothing may be thrown across the module's C boundary.
    try {
        return DrawSheet(*request);
    } catch (...) {
        return 0;
    }
}
