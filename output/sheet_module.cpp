// The sheet module: a set's symbols on printable pages, drawn with cairo as PDF (every page in
// one file), PNG (300 pixels per inch, one file per page) or SVG (one file per page).
#include "sheet_module.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <dlfcn.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "png_callbacks.h"
#include "sheet_layout.h"

namespace {

constexpr double dotsPerMm = dotsPerInch / 25.4;
constexpr const char* fontFamily = "IPAGothic";  // Japanese and Latin glyphs, in the tree's fonts

// The length of the well-formed UTF-8 sequence at `p` whose code point cairo takes as a
// character, or 0: it refuses overlong forms, surrogates, code points past U+10FFFF and the
// noncharacters.
int CharacterLength(const unsigned char* p) {
    const int length = *p < 0x80           ? 1
                       : (*p >> 5) == 0x6  ? 2
                       : (*p >> 4) == 0xE  ? 3
                       : (*p >> 3) == 0x1E ? 4
                                           : 0;
    if (length <= 1) {
        return length;
    }
    std::uint32_t c = *p & (0x7Fu >> length);
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (p[i] & 0x3Fu);
    }
    constexpr std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool character = c >= shortest[length] && c <= 0x10FFFF && (c & 0xFFFFF800) != 0xD800 &&
                           (c < 0xFDD0 || c > 0xFDEF) && (c & 0xFFFE) != 0xFFFE;
    return character ? length : 0;
}

// cairo accepts only UTF-8: anything that is not a character in a well-formed sequence (a file
// name in another encoding) is shown as U+FFFD instead of ending the drawing.
std::string ValidUtf8(const char* text) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    while (*p != 0) {
        const int length = CharacterLength(p);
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

// SVG: the dark modules as one path of horizontal runs, filled once, so that no viewer shows a
// seam between modules.
void DrawSymbolPath(cairo_t* cr, const VantrelSheetSymbol& symbol, int module, int left, int top) {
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

// PDF and PNG: the symbol as a stencil of one pixel per module, scaled up without smoothing. A
// PDF stores it as a small image mask that viewers and printers draw with sharp module edges
// (and that takes a fraction of the time and size of a path of every run of modules); a PNG
// gets exactly `module` pixels per module.
bool DrawSymbolStencil(cairo_t* cr, const VantrelSheetSymbol& symbol, int module, int left,
                       int top) {
    const int side = symbol.side;
    cairo_surface_t* stencil = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
    if (cairo_surface_status(stencil) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(stencil);
        return false;
    }
    cairo_surface_flush(stencil);
    unsigned char* pixels = cairo_image_surface_get_data(stencil);
    const int stride = cairo_image_surface_get_stride(stencil);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            pixels[y * stride + x] =
                symbol.modules[static_cast<std::size_t>(y) * side + x] != 0 ? 0xFF : 0x00;
        }
    }
    cairo_surface_mark_dirty(stencil);

    cairo_save(cr);
    cairo_translate(cr, left, top);
    cairo_scale(cr, module, module);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(stencil);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(stencil);
    return true;
}

void DrawSymbol(cairo_t* cr, SheetFormat format, const VantrelSheetSymbol& symbol,
                const SheetGeometry& g, const CellPlace& place) {
    const int module = g.module;
    const int left = place.x + sheetQuietZoneModules * module;
    const int top = place.y + sheetQuietZoneModules * module;
    if (format == SheetFormat::Svg || !DrawSymbolStencil(cr, symbol, module, left, top)) {
        DrawSymbolPath(cr, symbol, module, left, top);
    }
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
    int members = 0;
    for (int index = 0; index < request.count; ++index) {
        members += request.symbols[index].recoveryIndex < 0 ? 1 : 0;
    }
    for (int index = page * perPage; index < request.count && index < (page + 1) * perPage;
         ++index) {
        const CellPlace place = CellPlaceOf(g, index);
        const VantrelSheetSymbol& symbol = request.symbols[index];
        DrawSymbol(cr, format, symbol, g, place);
        char label[32];
        if (symbol.recoveryIndex < 0) {
            std::snprintf(label, sizeof label, "%d / %d", index + 1, members);
        } else {
            std::snprintf(label, sizeof label, "R%d / %d", symbol.recoveryIndex + 1,
                          symbol.recoveryCount);
        }
        ShowText(cr, place.x + g.cell / 2.0, place.y + g.cell + 4.5 * mm, 4.5, label, true, true);
    }
    cairo_restore(cr);
}

// cairo hands its output over in pieces of a few bytes each; they are gathered here, so
// that a page of a sheet costs a few writes and not a thousand.
struct PageStream {
    PageStream(const VantrelSheetRequest* r, int p) : request(r), page(p) {}
    const VantrelSheetRequest* request;
    int page;
    bool failed = false;
    std::size_t used = 0;
    unsigned char pending[32768];
};

// Hands what is gathered on; false once a write has failed.
bool FlushPieces(PageStream& stream) {
    if (!stream.failed && stream.used > 0 &&
        stream.request->write(stream.request->closure, stream.page, stream.pending,
                              static_cast<unsigned int>(stream.used)) == 0) {
        stream.failed = true;
    }
    stream.used = 0;
    return !stream.failed;
}

cairo_status_t WritePiece(void* closure, const unsigned char* data, unsigned int length) {
    auto& stream = *static_cast<PageStream*>(closure);
    if (stream.used + length > sizeof stream.pending && !FlushPieces(stream)) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
    if (length > sizeof stream.pending) {
        if (stream.request->write(stream.request->closure, stream.page, data, length) == 0) {
            stream.failed = true;
        }
    } else {
        std::memcpy(stream.pending + stream.used, data, length);
        stream.used += length;
    }
    return stream.failed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// libpng reports failures by a long jump back into the frame that called setjmp, which
// therefore holds no object with a destructor.
void WritePngPiece(png_structp png, png_bytep data, png_size_t size) {
    if (WritePiece(png_get_io_ptr(png), data, static_cast<unsigned int>(size)) !=
        CAIRO_STATUS_SUCCESS) {
        png_error(png, "write failed");
    }
}

bool WriteRows(png_structp png, png_infop info, cairo_surface_t* page, PageStream& stream,
               unsigned char* row) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    const int width = cairo_image_surface_get_width(page);
    const int height = cairo_image_surface_get_height(page);
    const int stride = cairo_image_surface_get_stride(page);
    const unsigned char* pixels = cairo_image_surface_get_data(page);
    png_set_write_fn(png, &stream, WritePngPiece, png_callbacks::FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const auto perMetre = static_cast<png_uint_32>(dotsPerInch / 0.0254 + 0.5);
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // The page is black on white; its text's smoothed edges go to the nearer of the two.
        const auto* line = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
        std::memset(row, 0, static_cast<std::size_t>(width + 7) / 8);
        for (int x = 0; x < width; ++x) {
            if ((line[x] & 0xFF00) >= 0x8000) {  // the green channel of xRGB
                row[x / 8] = static_cast<unsigned char>(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

// A page of a PNG sheet as a 1-bit greyscale PNG with its 300 dpi: an eighth of the bytes of
// cairo's own 24-bit PNG for the compressor to go through, and the same pixels for a printer.
bool WriteOneBitPng(cairo_surface_t* page, PageStream& stream) {
    cairo_surface_flush(page);
    std::vector<unsigned char> row(
        static_cast<std::size_t>(cairo_image_surface_get_width(page)) / 8 + 1);
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, nullptr, png_callbacks::JumpBack, png_callbacks::IgnoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && WriteRows(png, info, page, stream, row.data());
    png_destroy_write_struct(&png, &info);
    return written && !stream.failed;
}

// Draws page after page, on one PDF surface or on a new surface for each page; the number of
// pages when every byte was written, 0 otherwise.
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
        PageStream stream{&request, 0};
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
        return drawn && finished && FlushPieces(stream) ? 1 : 0;
    }

    for (int page = 0; page < pages; ++page) {
        PageStream stream{&request, page};
        cairo_surface_t* surface =
            format == SheetFormat::Svg
                ? cairo_svg_surface_create_for_stream(WritePiece, &stream, width, height)
                : cairo_image_surface_create(CAIRO_FORMAT_RGB24, paper.width, paper.height);
        cairo_t* cr = cairo_create(surface);
        DrawPage(cr, format, request, g, paper, page, pages);
        bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        if (ok && format == SheetFormat::Png) {
            ok = WriteOneBitPng(surface, stream);
        }
        cairo_surface_finish(surface);
        ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && FlushPieces(stream);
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
        request->count < 1 || request->count > 32 || request->format < 0 || request->format > 2) {
        return 0;
    }
    for (int i = 0; i < request->count; ++i) {
        const VantrelSheetSymbol& symbol = request->symbols[i];
        if (symbol.side < 21 || symbol.side > 177 || symbol.modules == nullptr ||
            symbol.recoveryIndex < -1 || symbol.recoveryIndex >= 16 || symbol.recoveryCount < 0 ||
            symbol.recoveryCount > 16) {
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
