// Where the symbols of a set go on printed pages: a grid of equal cells on A4 or US Letter, each
// cell a symbol with its quiet zone and its label below, under a two-line page heading.
//
// Lengths are dots of 1/300 inch, the pixels of a PNG sheet: every module is a whole number of
// dots, so a page printed or scanned at 300 or 600 dots per inch has modules of one size. The
// module is the largest whole number of dots up to 12 (1.02 mm) that puts two symbols side by
// side; SheetLayoutIsSound checks at compile time that every version on both papers gets at
// least 0.5 mm: 6 dots, 0.51 mm, from version 34 on A4 and 36 on Letter.
#pragma once

#include <cstdint>

enum class Paper : std::int32_t { A4 = 0, Letter = 1 };

inline constexpr std::int32_t dotsPerInch = 300;

struct PaperSize {
    std::int32_t width;  // dots
    std::int32_t height;
};

inline constexpr PaperSize paperSizes[2] = {
    {2480, 3508},  // ISO 216 A4, 210 x 297 mm
    {2550, 3300},  // US Letter, 8.5 x 11 in
};

inline constexpr std::int32_t sheetMargin = 94;  // 8 mm on every side: inside what printers reach
inline constexpr std::int32_t sheetHeading =
    165;                                         // 14 mm: two lines of text at the top of each page
inline constexpr std::int32_t sheetFooter = 71;  // 6 mm: the page number at the bottom
inline constexpr std::int32_t sheetLabel = 83;   // 7 mm: "3 / 7" under each symbol
inline constexpr std::int32_t sheetGap = 47;     // 4 mm between cells, across and down
inline constexpr std::int32_t sheetQuietZoneModules = 4;
inline constexpr std::int32_t largestModuleDots = 12;

constexpr double DotsToMm(double dots) {
    return dots * 25.4 / dotsPerInch;
}

struct SheetGeometry {
    std::int32_t module;  // dots per module edge
    std::int32_t cell;    // the symbol with its quiet zone, square
    std::int32_t columns;
    std::int32_t rows;  // cells per page: columns * rows
};

struct CellPlace {
    std::int32_t page;  // from 0
    std::int32_t x;     // top-left corner of the cell's quiet zone, from the page's top-left
    std::int32_t y;
};

// The grid for symbols of `side` modules (21 to 177) on `paper`.
constexpr SheetGeometry SheetGeometryFor(Paper paper, std::int32_t side) {
    const PaperSize size = paperSizes[static_cast<std::int32_t>(paper)];
    const std::int32_t usableWidth = size.width - 2 * sheetMargin;
    const std::int32_t usableHeight = size.height - 2 * sheetMargin - sheetHeading - sheetFooter;
    const std::int32_t modulesAcross = side + 2 * sheetQuietZoneModules;
    const std::int32_t fitting = (usableWidth - sheetGap) / 2 / modulesAcross;  // two across
    SheetGeometry g{};
    g.module = fitting < largestModuleDots ? fitting : largestModuleDots;
    g.cell = g.module * modulesAcross;
    g.columns = (usableWidth + sheetGap) / (g.cell + sheetGap);
    g.rows = (usableHeight + sheetGap) / (g.cell + sheetLabel + sheetGap);
    return g;
}

// Where cell `index` (from 0) goes.
constexpr CellPlace CellPlaceOf(const SheetGeometry& g, std::int32_t index) {
    const std::int32_t perPage = g.columns * g.rows;
    const std::int32_t onPage = index % perPage;
    CellPlace place{};
    place.page = index / perPage;
    place.x = sheetMargin + (onPage % g.columns) * (g.cell + sheetGap);
    place.y = sheetMargin + sheetHeading + (onPage / g.columns) * (g.cell + sheetLabel + sheetGap);
    return place;
}

constexpr std::int32_t SheetPages(const SheetGeometry& g, std::int32_t symbols) {
    const std::int32_t perPage = g.columns * g.rows;
    return (symbols + perPage - 1) / perPage;
}

// Every version on both papers: a module of at least 0.5 mm, at least two cells across and
// down, and the grid inside the page's printable part.
constexpr bool SheetLayoutIsSound() {
    for (std::int32_t paperIndex = 0; paperIndex < 2; ++paperIndex) {
        const Paper paper = static_cast<Paper>(paperIndex);
        const PaperSize size = paperSizes[paperIndex];
        for (std::int32_t version = 1; version <= 40; ++version) {
            const SheetGeometry g = SheetGeometryFor(paper, 4 * version + 17);
            if (DotsToMm(g.module) < 0.5 || g.module > largestModuleDots || g.columns < 2 ||
                g.rows < 2) {
                return false;
            }
            const CellPlace last = CellPlaceOf(g, g.columns * g.rows - 1);
            if (last.page != 0 || last.x + g.cell > size.width - sheetMargin ||
                last.y + g.cell + sheetLabel > size.height - sheetMargin - sheetFooter) {
                return false;
            }
        }
    }
    return true;
}
static_assert(SheetLayoutIsSound(), "a version gets modules under 0.5 mm or a grid off the page");
