// The entry points of the sheet module (vantrel_sheet.so): it draws a set's symbols on printable
// pages with cairo, and is loaded only by a run that asks for a sheet, so that the others start
// without loading cairo. Only C types cross its boundary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module_loader.h"
#include "sheet_format.h"
#include "translated_text.h"

inline constexpr ModuleName sheetModule{"vantrel_sheet",
                                        MarkedForTranslation("printable sheet's module")};

extern "C" {

struct VantrelSheetSymbol {
    std::int32_t side;             // modules per side, 21 to 177
    const unsigned char* modules;  // side * side bytes, row after row from the top; 1 dark
    const char* label;             // UTF-8, under the symbol: "3 / 7", "R1 / 2"
};

// Receives the bytes of page file `page` (always 0 for a PDF, which holds every page) in
// pieces; returns 0 when they could not be written, which ends the drawing.
typedef int (*VantrelSheetWrite)(void* closure, std::int32_t page, const unsigned char* data,
                                 std::size_t length);

inline constexpr std::int32_t sheetHeadingLineCount = 4;

struct VantrelSheetRequest {
    std::int32_t format;  // SheetFormat
    std::int32_t paper;   // Paper
    // UTF-8, the heading of each page: the file's name and size (bold), then three lines (the
    // date and the set, the SHA-256, the note), any of them empty.
    const char* heading[sheetHeadingLineCount];
    const char* paragraph;       // UTF-8: how to restore, below the symbols, wrapped to the page
    const char* const* footers;  // UTF-8, one for each page: "Page 1 of 4    module 0.51 mm"
    std::int32_t count;          // symbols, 1 to 32
    const VantrelSheetSymbol* symbols;
    VantrelSheetWrite write;
    void* closure;
};

// Draws the sheet; returns the number of page files written (1 for a PDF), or 0 on any failure.
int VantrelDrawSheet(const VantrelSheetRequest* request);

// The SHA-256 of `length` bytes at `data` as 64 lower-case hexadecimal digits and a NUL in `hex`.
void VantrelSheetSha256(const unsigned char* data, std::size_t length, char* hex);
}
