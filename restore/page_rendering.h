// The page module (vantrel_pages.so): printable documents drawn to grey
// pixels, a page at a time (PDF with poppler, SVG with librsvg, both through
// cairo), and images of the formats GdkPixbuf reads beyond PNG and JPEG.
// Loaded by the restore module only for such a file, so that restoring a PNG,
// a JPEG or the tool's own BMP never loads them. Only C types cross the boundary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module_loader.h"
#include "translated_text.h"

inline constexpr ModuleName pageModule{"vantrel_pages", MarkedForTranslation("page module")};

extern "C" {

enum VantrelPageFormat { VantrelPagePdf = 1, VantrelPageSvg = 2 };

// Called with each page drawn: `grey` holds width * height pixels, row after
// row, 0 black to 255 white, valid during the call. Returns 0 to stop.
typedef int (*VantrelPageSink)(void* context, const std::uint8_t* grey, int width, int height);

// Draws the pages of `file` at 300 dots per inch (a drawing smaller than 2400
// pixels on its longer side is enlarged to that), each within `maxPixels`, and
// hands them to `sink` in order. Returns 1 when every page was drawn (or the
// sink stopped), 0 with `cause` (a NUL-ended text of at most causeSize bytes)
// when the file cannot be read or holds more than `maxPages` pages.
int VantrelDrawPages(const unsigned char* file, std::size_t size, int format,
                     std::uint64_t maxPixels, int maxPages, VantrelPageSink sink, void* context,
                     char* cause, std::size_t causeSize);

// Decodes an image with GdkPixbuf (transparent pixels count as white), refused
// above `maxPixels` before its pixels are allocated, and hands it to `sink`.
// Returns 1 when decoded, 0 with `cause`.
int VantrelDecodeImage(const unsigned char* file, std::size_t size, std::uint64_t maxPixels,
                       VantrelPageSink sink, void* context, char* cause, std::size_t causeSize);
}
