// The entry point of the sheet module (vantrel_sheet.so): it draws a set's symbols on printable
// pages with cairo, and is loaded only by a run that asks for a sheet, so that the others start
// without loading cairo. Only C types cross its boundary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sheet_format.h"

inline constexpr const char* sheetModuleName = "vantrel_sheet";
inline constexpr const char* sheetFunctionName = "VantrelDrawSheet";

extern "C" {

struct VantrelSheetSymbol {
    std::int32_t side;             // modules per side, 21 to 177
    const unsigned char* modules;  // side * side bytes, row after row from the top; 1 dark
    std::int32_t recoveryIndex;    // -1: a data member; else a recovery symbol, 0 to count - 1
    std::int32_t recoveryCount;    // the recovery symbols of the set, 0 to 16
};

// Receives the bytes of page file `page` (always 0 for a PDF, which holds every page) in
// pieces; returns 0 when they could not be written, which ends the drawing.
typedef int (*VantrelSheetWrite)(void* closure, std::int32_t page, const unsigned char* data,
                                 std::size_t length);

struct VantrelSheetRequest {
    std::int32_t format;      // SheetFormat
    std::int32_t paper;       // Paper
    const char* heading;      // UTF-8: the file's name and size, first line of each page
    const char* restoreLine;  // UTF-8: how to restore, second line of each page
    // Symbols, 1 to 32: the data members, labelled "1 / N" and on, then the recovery symbols,
    // labelled "R1 / K" and on.
    std::int32_t count;
    const VantrelSheetSymbol* symbols;
    VantrelSheetWrite write;
    void* closure;
};

// Draws the sheet; returns the number of page files written (1 for a PDF), or 0 on any failure.
int VantrelDrawSheet(const VantrelSheetRequest* request);
}
