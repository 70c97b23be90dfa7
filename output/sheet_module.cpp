// The sheet module: a set's symbols on printable pages, as PDF (every page in one file, drawn
// with cairo), PNG (300 pixels per inch, one file per page: cairo's text on a 1-bit page, the
// symbols set as bits, written by libpng) or SVG (one file per page, written here: a path of
// runs per symbol and the texts as text, so that a page stays small).
#include "sheet_module.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <sha2.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "png_callbacks.h"
#include "sheet_layout.h"
#include "svg_run_path.h"

namespace {

constexpr double dotsPerMm = dotsPerInch / 25.4;
constexpr const char* fontFamily = "IPAGothic";  // Japanese and Latin glyphs, in the tree's fonts
constexpr const char* fontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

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

// One line of text on a page, in dots: its left end, or its middle when centred.
struct TextLine {
    std::string text;
    double x;
    double baseline;
    double sizeMm;
    bool bold;
    bool centred;
};

// The text sizes, in millimetres of the font's em: all of them read at print size.
constexpr double titleMm = 4.2;
constexpr double headingMm = 3.0;
constexpr double paragraphMm = 2.8;
constexpr double labelMm = 4.0;
constexpr double footerMm = 2.8;

// The sheet's font, opened straight from Debian's file of it: fontconfig's set-up (reading
// its configuration and caches) takes more time than drawing a page. IPAGothic has no bold
// face, so the bold one is emboldened, as fontconfig would have it. Both stay open with the
// module, which is never unloaded; without the file the font is found through fontconfig.
class SheetFont {
  public:
    static const SheetFont& Get() {
        static const SheetFont font;
        return font;
    }
    cairo_font_face_t* Face(bool bold) const { return bold ? boldFace : regularFace; }

  private:
    SheetFont() {
        if (FT_Init_FreeType(&library) != 0) {
            return;
        }
        regularFace = Open(false);
        boldFace = regularFace != nullptr ? Open(true) : nullptr;
    }

    cairo_font_face_t* Open(bool bold) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, fontFile, 0, &face) != 0) {
            return nullptr;
        }
        cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(cairoFace);
            FT_Done_Face(face);
            return nullptr;
        }
        if (bold) {
            cairo_ft_font_face_set_synthesize(cairoFace, CAIRO_FT_SYNTHESIZE_BOLD);
        }
        return cairoFace;
    }

    FT_Library library = nullptr;
    cairo_font_face_t* regularFace = nullptr;
    cairo_font_face_t* boldFace = nullptr;
};

// Selects the sheet's font at `sizeMm` on `cr`, which draws in dots.
void SelectFont(cairo_t* cr, double sizeMm, bool bold) {
    cairo_font_face_t* face = SheetFont::Get().Face(bold);
    if (face != nullptr) {
        cairo_set_font_face(cr, face);
    } else {
        cairo_select_font_face(cr, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    cairo_set_font_size(cr, sizeMm * dotsPerMm);
}

// Widths of text as cairo lays it out in the sheet's font, for wrapping and shortening lines.
class TextMeasure {
  public:
    TextMeasure()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_A1, 1, 1)), cr(cairo_create(surface)) {}
    ~TextMeasure() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    double Width(const std::string& text, double sizeMm, bool bold) {
        SelectFont(cr, sizeMm, bold);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        return extents.x_advance;
    }

  private:
    cairo_surface_t* surface;
    cairo_t* cr;
};

// The characters of valid UTF-8 `text`, each as its bytes.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const int length = CharacterLength(reinterpret_cast<const unsigned char*>(&text[i]));
        const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 1;
        characters.push_back(text.substr(i, n));
        i += n;
    }
    return characters;
}

// Japanese text may break between any two characters but before closing punctuation; Latin
// text breaks at spaces.
bool Wide(const std::string& c) {
    return static_cast<unsigned char>(c[0]) >= 0xE3;
}
bool Closing(const std::string& c) {
    return c == "、" || c == "。" || c == "）" || c == ")" || c == "」" || c == "," || c == "." ||
           c == "…";
}

std::string Joined(const std::vector<std::string>& characters, std::size_t from, std::size_t to) {
    std::string joined;
    for (std::size_t k = from; k < to; ++k) {
        joined += characters[k];
    }
    return joined;
}

// `text` cut into lines no wider than `width`, at most `most` of them, the last ending in "…"
// when the text goes on. Lines end at the last place they may before the text gets too wide
// (after a space, beside a Japanese character), or inside a word too long for a line.
std::vector<std::string> Wrapped(TextMeasure& measure, const std::string& text, double width,
                                 double sizeMm, bool bold, std::size_t most) {
    const std::vector<std::string> characters = Characters(text);
    std::vector<std::string> lines;
    double lineWidth = 0;
    std::size_t lineStart = 0;  // index in characters
    std::size_t breakAt = 0;    // the last place the line may end, 0: none yet
    std::size_t i = 0;
    for (; i < characters.size(); ++i) {
        const double advance = measure.Width(characters[i], sizeMm, bold);
        if (lineWidth + advance > width && i > lineStart) {
            if (lines.size() + 1 == most) {
                break;  // the rest does not fit: the last line gets an ellipsis
            }
            const std::size_t end = breakAt > lineStart ? breakAt : i;
            std::string cut = Joined(characters, lineStart, end);
            while (!cut.empty() && cut.back() == ' ') {
                cut.pop_back();
            }
            lines.push_back(cut);
            lineStart = end;
            while (lineStart < i && characters[lineStart] == " ") {
                ++lineStart;
            }
            lineWidth = 0;
            for (std::size_t k = lineStart; k < i; ++k) {
                lineWidth += measure.Width(characters[k], sizeMm, bold);
            }
            breakAt = 0;
        }
        lineWidth += advance;
        const bool last = i + 1 == characters.size();
        // An option stays with its command: no break before "-".
        if (!last && !Closing(characters[i + 1]) && characters[i + 1] != "-" &&
            (characters[i] == " " || Wide(characters[i]) || Wide(characters[i + 1]))) {
            breakAt = i + 1;
        }
    }
    if (lineStart >= characters.size()) {
        return lines;
    }
    std::string rest = Joined(characters, lineStart, i);
    if (i < characters.size()) {
        // The text goes on past the last line: it ends in an ellipsis that fits.
        std::vector<std::string> kept = Characters(rest);
        while (!kept.empty() &&
               measure.Width(Joined(kept, 0, kept.size()) + "…", sizeMm, bold) > width) {
            kept.pop_back();
        }
        rest = Joined(kept, 0, kept.size()) + "…";
    }
    lines.push_back(rest);
    return lines;
}

// Everything on one page but the symbols themselves: every text with its place. Each baseline
// sits about four fifths down its line, so that descenders stay inside it: 50 dots into the
// title's line, 38 into each other heading line, 35 into a paragraph line, 42 into the footer
// and 53 below a cell for its label.
// The heading and the paragraph, the same on every page.
std::vector<TextLine> CommonTexts(TextMeasure& measure, const VantrelSheetRequest& request,
                                  const SheetGeometry& g) {
    std::vector<TextLine> lines;
    const double width = g.textRight - g.textLeft;
    for (int i = 0; i < sheetHeadingLineCount; ++i) {
        const bool title = i == 0;
        const double size = title ? titleMm : headingMm;
        const std::vector<std::string> cut =
            Wrapped(measure, ValidUtf8(request.heading[i]), width, size, title, 1);
        const double baseline =
            title ? g.top + 50 : g.top + sheetTitleLine + (i - 1) * sheetTextLine + 38;
        if (!cut.empty()) {
            lines.push_back(
                {cut.front(), static_cast<double>(g.textLeft), baseline, size, title, false});
        }
    }
    const std::vector<std::string> paragraph = Wrapped(measure, ValidUtf8(request.paragraph), width,
                                                       paragraphMm, false, sheetParagraphLines);
    for (std::size_t i = 0; i < paragraph.size(); ++i) {
        lines.push_back({paragraph[i], static_cast<double>(g.textLeft),
                         g.paragraph + static_cast<double>(i) * sheetParagraphLine + 35,
                         paragraphMm, false, false});
    }
    return lines;
}

// The footer and the symbols' labels, a page's own.
std::vector<TextLine> OwnTexts(const VantrelSheetRequest& request, const SheetGeometry& g,
                               int page) {
    std::vector<TextLine> lines;
    lines.push_back({ValidUtf8(request.footers[page]), (g.textLeft + g.textRight) / 2.0,
                     g.footer + 42.0, footerMm, false, true});
    const int perPage = g.columns * g.rows;
    for (int index = page * perPage; index < request.count && index < (page + 1) * perPage;
         ++index) {
        const CellPlace place = CellPlaceOf(g, index);
        lines.push_back({ValidUtf8(request.symbols[index].label), place.x + g.cell / 2.0,
                         place.y + g.cell + 53.0, labelMm, true, true});
    }
    return lines;
}

std::vector<TextLine> PageTexts(TextMeasure& measure, const VantrelSheetRequest& request,
                                const SheetGeometry& g, int page) {
    std::vector<TextLine> lines = CommonTexts(measure, request, g);
    const std::vector<TextLine> own = OwnTexts(request, g, page);
    lines.insert(lines.end(), own.begin(), own.end());
    return lines;
}

// PDF and PNG: the page's texts drawn by cairo, in dots.
void ShowTexts(cairo_t* cr, TextMeasure& measure, const std::vector<TextLine>& lines) {
    for (const TextLine& line : lines) {
        SelectFont(cr, line.sizeMm, line.bold);
        const double x =
            line.centred ? line.x - measure.Width(line.text, line.sizeMm, line.bold) / 2 : line.x;
        cairo_move_to(cr, x, line.baseline);
        cairo_show_text(cr, line.text.c_str());
    }
}

// cairo packs A1 pixels in 32-bit words in the machine's bit order: the first pixel in the
// lowest bit on a little-endian machine, in the highest on a big-endian one. `span` has pixel i
// in bit i.
std::uint32_t InA1Order(std::uint32_t span) {
    if (std::endian::native == std::endian::little) {
        return span;
    }
    std::uint32_t reversed = 0;
    for (int bit = 0; bit < 32; ++bit) {
        reversed |= ((span >> bit) & 1u) << (31 - bit);
    }
    return reversed;
}

// One row of a symbol's modules as dots in cairo's A1 words, each module `module` dots (up to
// 12, so within two words) from dot `left`: built without a branch on the modules, whose
// values a branch could not foresee.
void ModuleRowDots(const unsigned char* modules, int side, int module, int left,
                   std::vector<std::uint32_t>& bits) {
    std::fill(bits.begin(), bits.end(), 0u);
    const std::uint64_t moduleDots = (std::uint64_t{1} << module) - 1;
    for (int x = 0; x < side; ++x) {
        const int dot = left + x * module;
        const std::uint64_t span = moduleDots * (modules[x] != 0 ? 1u : 0u) << (dot % 32);
        bits[static_cast<std::size_t>(dot / 32)] |= static_cast<std::uint32_t>(span);
        bits[static_cast<std::size_t>(dot / 32) + 1] |= static_cast<std::uint32_t>(span >> 32);
    }
    for (std::uint32_t& word : bits) {
        word = InA1Order(word);
    }
}

// PDF: the symbol as a 1-bit stencil of one pixel per module, scaled up without smoothing, which
// viewers and printers draw with sharp module edges (and which takes a fraction of the time
// and size of a path of every run of modules).
bool DrawSymbolStencil(cairo_t* cr, const VantrelSheetSymbol& symbol, int module, int left,
                       int top) {
    const int side = symbol.side;
    cairo_surface_t* stencil = cairo_image_surface_create(CAIRO_FORMAT_A1, side, side);
    if (cairo_surface_status(stencil) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(stencil);
        return false;
    }
    cairo_surface_flush(stencil);
    unsigned char* pixels = cairo_image_surface_get_data(stencil);
    const int stride = cairo_image_surface_get_stride(stencil);
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(side) / 32 + 2);
    for (int y = 0; y < side; ++y) {
        ModuleRowDots(symbol.modules + static_cast<std::size_t>(y) * side, side, 1, 0, bits);
        std::memcpy(pixels + static_cast<std::size_t>(y) * stride, bits.data(),
                    static_cast<std::size_t>(stride));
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

// PDF: one page, in dots (the surface measures in points).
bool DrawPdfPage(cairo_t* cr, TextMeasure& measure, const VantrelSheetRequest& request,
                 const SheetGeometry& g, int page) {
    cairo_save(cr);
    cairo_scale(cr, 72.0 / dotsPerInch, 72.0 / dotsPerInch);
    cairo_set_source_rgb(cr, 0, 0, 0);
    ShowTexts(cr, measure, PageTexts(measure, request, g, page));
    const int perPage = g.columns * g.rows;
    bool drawn = true;
    for (int index = page * perPage; index < request.count && index < (page + 1) * perPage;
         ++index) {
        const CellPlace place = CellPlaceOf(g, index);
        const int quiet = sheetQuietZoneModules * g.module;
        drawn = drawn && DrawSymbolStencil(cr, request.symbols[index], g.module, place.x + quiet,
                                           place.y + quiet);
    }
    cairo_restore(cr);
    return drawn;
}

// PNG: a page of one bit per dot (cairo's A1: 1 ink), the texts drawn by cairo without
// smoothing and the symbols' modules set as bits, each exactly `module` dots square.
class InkPage {
  public:
    InkPage(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_A1, width, height)) {}
    ~InkPage() { cairo_surface_destroy(surface); }
    InkPage(const InkPage&) = delete;
    InkPage& operator=(const InkPage&) = delete;

    bool Ready() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }

    bool DrawTexts(TextMeasure& measure, const std::vector<TextLine>& lines) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        ShowTexts(cr, measure, lines);
        const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        return drawn;
    }

    // The page's dots, kept to start other pages from.
    void CopyDotsTo(std::vector<unsigned char>& dots) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        dots.assign(data, data + Bytes());
    }

    // Every dot as `dots` has it, for the next page.
    void SetDots(const std::vector<unsigned char>& dots) {
        cairo_surface_flush(surface);
        std::memcpy(cairo_image_surface_get_data(surface), dots.data(), Bytes());
        cairo_surface_mark_dirty(surface);
    }

    // ORs `bits`, one row of dots in cairo's A1 words, into `height` rows from row `y`.
    void Ink(const std::vector<std::uint32_t>& bits, int y, int height) {
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int row = y; row < y + height; ++row) {
            auto* words =
                reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(row) * stride);
            for (std::size_t i = 0; i < bits.size(); ++i) {
                words[i] |= bits[i];
            }
        }
    }

    // Row `y` as a 1-bit greyscale PNG row: white 1, the leftmost dot in the top bit.
    void PngRow(int y, unsigned char* row) const {
        const unsigned char* data =
            cairo_image_surface_get_data(surface) +
            static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface);
        const int bytes = (cairo_image_surface_get_width(surface) + 7) / 8;
        for (int i = 0; i < bytes; ++i) {
            row[i] = static_cast<unsigned char>(~PixelByteFirstLeft(data, i));
        }
    }

    // Whether row `y` (from 1) has the same dots as the row above it.
    bool SameAsRowAbove(int y) const {
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data =
            cairo_image_surface_get_data(surface) + static_cast<std::size_t>(y) * stride;
        return std::memcmp(data, data - stride, static_cast<std::size_t>(stride)) == 0;
    }

    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    std::size_t Bytes() const {
        return static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
               static_cast<std::size_t>(Height());
    }

  private:
    static unsigned char PixelByteFirstLeft(const unsigned char* data, int i) {
        return std::endian::native == std::endian::big ? data[i] : bitsReversed.values[data[i]];
    }

    struct ByteTable {
        unsigned char values[256];
    };
    static constexpr ByteTable bitsReversed = [] {
        ByteTable table{};
        for (int b = 0; b < 256; ++b) {
            int reversed = 0;
            for (int bit = 0; bit < 8; ++bit) {
                reversed |= ((b >> bit) & 1) << (7 - bit);
            }
            table.values[b] = static_cast<unsigned char>(reversed);
        }
        return table;
    }();

    cairo_surface_t* surface;
};

void InkSymbol(InkPage& page, const VantrelSheetSymbol& symbol, int module, int left, int top) {
    const int side = symbol.side;
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(left + side * module) / 32 + 2);
    for (int y = 0; y < side; ++y) {
        ModuleRowDots(symbol.modules + static_cast<std::size_t>(y) * side, side, module, left,
                      bits);
        page.Ink(bits, top + y * module, module);
    }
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

bool WriteRows(png_structp png, png_infop info, const InkPage& page, PageStream& stream,
               unsigned char* row) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    const int width = page.Width();
    const int height = page.Height();
    png_set_write_fn(png, &stream, WritePngPiece, png_callbacks::FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const auto perMetre = static_cast<png_uint_32>(std::lround(dotsPerInch / 0.0254));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    // A page is mostly white rows, which the Up filter makes zeros, and symbols whose modules
    // fill whole runs of bytes: run-length matching makes files a fifth larger than level 6
    // in a fifth of the time, smaller and faster than the fastest level.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    // Up must be allowed from the first row for libpng to keep the previous row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_UP);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // A row the same as the one above (most of a page) is not converted again and goes out
        // as zeros against it.
        const bool same = y > 0 && page.SameAsRowAbove(y);
        if (!same) {
            page.PngRow(y, row);
        }
        if (y > 0) {
            png_set_filter(png, PNG_FILTER_TYPE_BASE, same ? PNG_FILTER_UP : PNG_FILTER_NONE);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

// A page of a PNG sheet as a 1-bit greyscale PNG with its 300 dpi.
bool WriteOneBitPng(const InkPage& page, PageStream& stream) {
    std::vector<unsigned char> row(static_cast<std::size_t>(page.Width()) / 8 + 1);
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, nullptr, png_callbacks::JumpBack, png_callbacks::IgnoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && WriteRows(png, info, page, stream, row.data());
    png_destroy_write_struct(&png, &info);
    return written && !stream.failed;
}

// PNG: the pages of a sheet drawn one after another on one page of dots, so that its megabyte
// of memory is faulted in once per sheet and not once per page. The heading and the paragraph,
// the same on every page, are drawn once and kept: each page starts from a copy of them (cairo
// draws a 1-bit text's dots over what is there, so the order of the texts does not matter).
class PngPages {
  public:
    explicit PngPages(const PaperSize& paper) : page(paper.width, paper.height) {}

    bool Write(TextMeasure& measure, const VantrelSheetRequest& request, const SheetGeometry& g,
               int pageIndex, PageStream& stream) {
        if (!page.Ready()) {
            return false;
        }
        if (common.empty()) {
            if (!page.DrawTexts(measure, CommonTexts(measure, request, g))) {
                return false;
            }
            page.CopyDotsTo(common);
        } else {
            page.SetDots(common);
        }
        if (!page.DrawTexts(measure, OwnTexts(request, g, pageIndex))) {
            return false;
        }
        const int perPage = g.columns * g.rows;
        for (int index = pageIndex * perPage;
             index < request.count && index < (pageIndex + 1) * perPage; ++index) {
            const CellPlace place = CellPlaceOf(g, index);
            const int quiet = sheetQuietZoneModules * g.module;
            InkSymbol(page, request.symbols[index], g.module, place.x + quiet, place.y + quiet);
        }
        return WriteOneBitPng(page, stream);
    }

  private:
    InkPage page;
    std::vector<unsigned char> common;
};

// Text as SVG character data or an attribute's value.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// SVG: one page in dots, sized in millimetres; each symbol one path of its runs of modules,
// a module one unit of the path, and the texts as text in the sheet's font.
bool WriteSvgPage(TextMeasure& measure, const VantrelSheetRequest& request, const SheetGeometry& g,
                  const PaperSize& paper, int page, PageStream& stream) {
    char number[64];
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    std::snprintf(number, sizeof number, "%.1fmm\" height=\"%.1fmm\"", DotsToMm(paper.width),
                  DotsToMm(paper.height));
    svg += number;
    svg += " viewBox=\"0 0 " + std::to_string(paper.width) + ' ' + std::to_string(paper.height) +
           "\" shape-rendering=\"crispEdges\">\n<rect width=\"100%\" height=\"100%\" "
           "fill=\"#fff\"/>\n<g font-family=\"" +
           std::string(fontFamily) + ", sans-serif\">\n";
    for (const TextLine& line : PageTexts(measure, request, g, page)) {
        std::snprintf(number, sizeof number, "<text x=\"%.0f\" y=\"%.0f\" font-size=\"%.1f\"",
                      line.x, line.baseline, line.sizeMm * dotsPerMm);
        svg += number;
        svg += line.bold ? " font-weight=\"bold\"" : "";
        svg += line.centred ? " text-anchor=\"middle\"" : "";
        svg += " xml:space=\"preserve\">" + Escaped(line.text) + "</text>\n";
    }
    svg += "</g>\n";
    const int perPage = g.columns * g.rows;
    for (int index = page * perPage; index < request.count && index < (page + 1) * perPage;
         ++index) {
        const VantrelSheetSymbol& symbol = request.symbols[index];
        const CellPlace place = CellPlaceOf(g, index);
        const int quiet = sheetQuietZoneModules * g.module;
        svg += "<path transform=\"translate(" + std::to_string(place.x + quiet) + ' ' +
               std::to_string(place.y + quiet) + ") scale(" + std::to_string(g.module) +
               ")\" stroke=\"#000\" d=\"";
        AppendRunPath(svg, symbol.side, 0, 0, [&](std::int32_t x, std::int32_t y) {
            return symbol.modules[static_cast<std::size_t>(y) * symbol.side + x] != 0;
        });
        svg += "\"/>\n";
    }
    svg += "</svg>\n";
    return WritePiece(&stream, reinterpret_cast<const unsigned char*>(svg.data()),
                      static_cast<unsigned int>(svg.size())) == CAIRO_STATUS_SUCCESS;
}

// Draws page after page, on one PDF surface or into a file for each page; the number of
// pages when every byte was written, 0 otherwise.
int DrawSheet(const VantrelSheetRequest& request) {
    const auto format = static_cast<SheetFormat>(request.format);
    const Paper paperName = static_cast<Paper>(request.paper == 1 ? 1 : 0);
    const PaperSize paper = paperSizes[static_cast<int>(paperName)];
    int side = 0;
    for (int i = 0; i < request.count; ++i) {
        side = request.symbols[i].side > side ? request.symbols[i].side : side;
    }
    const SheetGeometry g = SheetGeometryFor(paperName, side);
    const int pages = SheetPages(g, request.count);
    TextMeasure measure;

    if (format == SheetFormat::Pdf) {
        PageStream stream{&request, 0};
        cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
            WritePiece, &stream, paper.width * 72.0 / dotsPerInch,
            paper.height * 72.0 / dotsPerInch);
        cairo_t* cr = cairo_create(surface);
        bool drawn = true;
        for (int page = 0; page < pages; ++page) {
            drawn = drawn && DrawPdfPage(cr, measure, request, g, page);
            cairo_show_page(cr);
        }
        drawn = drawn && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        return drawn && finished && FlushPieces(stream) ? 1 : 0;
    }

    if (format == SheetFormat::Svg) {
        for (int page = 0; page < pages; ++page) {
            PageStream stream{&request, page};
            if (!WriteSvgPage(measure, request, g, paper, page, stream) || !FlushPieces(stream)) {
                return 0;
            }
        }
        return pages;
    }
    PngPages png(paper);
    for (int page = 0; page < pages; ++page) {
        PageStream stream{&request, page};
        if (!png.Write(measure, request, g, page, stream) || !FlushPieces(stream)) {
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
        request->footers == nullptr || request->count < 1 || request->count > largestSheetSymbols ||
        request->format < 0 || request->format > 2) {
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

extern "C" __attribute__((visibility("default"))) void VantrelSheetSha256(const unsigned char* data,
                                                                          std::size_t length,
                                                                          char* hex) {
    SHA2_CTX context;
    SHA256Init(&context);
    SHA256Update(&context, data, length);
    SHA256End(&context, hex);
}
