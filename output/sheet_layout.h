// Where the symbols of a set go on printed pages: a grid of equal cells on A4 or US Letter, each
// cell a symbol with its quiet zone and its label below, between a heading of four lines above
// and a paragraph on restoring below, the whole block centred on the page, inside margins of
// 10 mm on every side.
//
// Lengths are dots of 1/300 inch, the pixels of a PNG sheet: every module is a whole number of
// dots, so a page printed or scanned at 300 or 600 dots per inch has modules of one size. The
// module is the largest whole number of dots up to 12 (1.02 mm) that puts two symbols side by
// side; SheetLayoutIsSound checks at compile time that every version on both papers gets at
// least 0.5 mm: 6 dots, 0.51 mm, from version 34 on A4 and 35 on Letter, and two rows a page.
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

inline constexpr std::int32_t sheetMargin = 119;    // 10.1 mm on every side, the least any ink has
inline constexpr std::int32_t sheetTitleLine = 65;  // 5.5 mm: the file's name and size, bold
inline constexpr std::int32_t sheetTextLine = 50;   // 4.2 mm: each further heading line
inline constexpr std::int32_t sheetHeadingLines = 4;  // title, date and set, SHA-256, note
inline constexpr std::int32_t sheetHeading =
    sheetTitleLine + (sheetHeadingLines - 1) * sheetTextLine;
inline constexpr std::int32_t sheetParagraphLine = 46;  // 3.9 mm: lines of the paragraph
inline constexpr std::int32_t sheetParagraphLines = 6;
inline constexpr std::int32_t sheetParagraph = sheetParagraphLine * sheetParagraphLines;
inline constexpr std::int32_t sheetFooter = 60;  // 5 mm: the page number and module size
inline constexpr std::int32_t sheetLabel = 83;   // 7 mm: "3 / 7" under each symbol
inline constexpr std::int32_t sheetGap = 20;     // 1.7 mm between cells and between the parts
inline constexpr std::int32_t sheetQuietZoneModules = 4;
inline constexpr std::int32_t largestModuleDots = 12;
inline constexpr std::int32_t largestSheetSymbols = 32;  // 16 data members and 16 recovery symbols

constexpr double DotsToMm(double dots) {
    return dots * 25.4 / dotsPerInch;
}

struct SheetGeometry {
    std::int32_t module;  // dots per module edge
    std::int32_t cell;    // the symbol with its quiet zone, square
    std::int32_t columns;
    std::int32_t rows;       // cells per page: columns * rows
    std::int32_t gridLeft;   // the first column's left edge
    std::int32_t top;        // the heading's top; the block below it is centred on the page
    std::int32_t gridTop;    // the first row's top
    std::int32_t paragraph;  // the paragraph's top, below a full grid
    std::int32_t footer;     // the footer's top
    std::int32_t textLeft;   // where the heading and paragraph lines begin and end, centred
    std::int32_t textRight;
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
    const std::int32_t fixedHeight =
        sheetHeading + sheetGap + sheetGap + sheetParagraph + sheetFooter;
    const std::int32_t usableHeight = size.height - 2 * sheetMargin - fixedHeight;
    const std::int32_t modulesAcross = side + 2 * sheetQuietZoneModules;
    const std::int32_t fitting = (usableWidth - sheetGap) / 2 / modulesAcross;  // two across
    SheetGeometry g{};
    g.module = fitting < largestModuleDots ? fitting : largestModuleDots;
    g.cell = g.module * modulesAcross;
    g.columns = (usableWidth + sheetGap) / (g.cell + sheetGap);
    g.rows = (usableHeight + sheetGap) / (g.cell + sheetLabel + sheetGap);
    const std::int32_t gridWidth = g.columns * g.cell + (g.columns - 1) * sheetGap;
    const std::int32_t gridHeight = g.rows * (g.cell + sheetLabel) + (g.rows - 1) * sheetGap;
    g.gridLeft = (size.width - gridWidth) / 2;
    g.top = (size.height - fixedHeight - gridHeight) / 2;
    g.gridTop = g.top + sheetHeading + sheetGap;
    g.paragraph = g.gridTop + gridHeight + sheetGap;
    g.footer = g.paragraph + sheetParagraph;
    // The texts line up with the symbols' dark modules, or take the middle 170 mm of the page
    // when the grid is narrower, so that the paragraph keeps to its lines.
    const std::int32_t inkLeft = g.gridLeft + sheetQuietZoneModules * g.module;
    const std::int32_t narrowestText = 2008;
    g.textLeft =
        size.width - 2 * inkLeft < narrowestText ? (size.width - narrowestText) / 2 : inkLeft;
    g.textRight = size.width - g.textLeft;
    return g;
}

// Where cell `index` (from 0) goes.
constexpr CellPlace CellPlaceOf(const SheetGeometry& g, std::int32_t index) {
    const std::int32_t perPage = g.columns * g.rows;
    const std::int32_t onPage = index % perPage;
    CellPlace place{};
    place.page = index / perPage;
    place.x = g.gridLeft + (onPage % g.columns) * (g.cell + sheetGap);
    place.y = g.gridTop + (onPage / g.columns) * (g.cell + sheetLabel + sheetGap);
    return place;
}

constexpr std::int32_t SheetPages(const SheetGeometry& g, std::int32_t symbols) {
    const std::int32_t perPage = g.columns * g.rows;
    return (symbols + perPage - 1) / perPage;
}

// Every version on both papers: a module of at least 0.5 mm, at least two cells across and
// down, the grid centred, and every part inside the margins.
constexpr bool SheetLayoutIsSound() {
    for (std::int32_t paperIndex = 0; paperIndex < 2; ++paperIndex) {
        const Paper paper = static_cast<Paper>(paperIndex);
        const PaperSize size = paperSizes[paperIndex];
        for (std::int32_t version = 1; version <= 40; ++version) {
            const SheetGeometry g = SheetGeometryFor(paper, 4 * version + 17);
            if (DotsToMm(g.module) < 0.5 || g.module > largestModuleDots || g.columns < 2 ||
                g.rows < 2 || g.top < sheetMargin || g.gridLeft < sheetMargin ||
                g.textLeft < sheetMargin) {
                return false;
            }
            const CellPlace last = CellPlaceOf(g, g.columns * g.rows - 1);
            const std::int32_t right = last.x + g.cell;
            const std::int32_t offCentre = right + g.gridLeft - size.width;  // right less left
            if (last.page != 0 || right > size.width - sheetMargin || offCentre < -1 ||
                offCentre > 1 || last.y + g.cell + sheetLabel + sheetGap > g.paragraph ||
                g.footer + sheetFooter > size.height - sheetMargin) {
                return false;
            }
        }
    }
    return true;
}
static_assert(SheetLayoutIsSound(),
              "a version gets modules under 0.5 mm, or a grid off-centre or past the margins");
