// Writing a printable sheet of symbols through the sheet module: the format from the file's
// extension, one file per page for PNG and SVG, every file through the atomic writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "failure_cause.h"
#include "sheet_format.h"
#include "sheet_layout.h"
#include "sheet_module.h"
#include "sheet_text.h"

class FileOps;

// One finished symbol as the sheet draws it: rows of `side` modules, 1 dark, 0 light.
struct SheetSymbol {
    std::int32_t side = 0;
    std::vector<std::uint8_t> modules;  // side * side, row after row from the top
    // What the symbol is in its set, for its label: -1 for a data member, labelled by its
    // position among the data members ("3 / 7"); 0 to recoveryCount - 1 for a recovery symbol,
    // which carries no structured-append position and is labelled "R1 / 2" and on. A sheet
    // lists the data members first, then the recovery symbols.
    std::int32_t recoveryIndex = -1;
    std::int32_t recoveryCount = 0;  // the set's recovery symbols, 0 to 16
};

// The file of page `page` (from 0) of `pages`: `path` itself for a PDF and for a single page,
// else the stem, "-", the page from 1 and the extension ("backup.png" gives "backup-2.png").
std::string SheetPagePath(const std::string& path, SheetFormat format, std::int32_t page,
                          std::int32_t pages);

// The pages `count` symbols of `side` modules take on `paper`.
std::int32_t SheetPageCount(Paper paper, std::int32_t side, std::int32_t count);

enum class SheetResult { Written, ModuleMissing, Failed };

struct SheetOutcome {
    SheetResult result = SheetResult::Written;
    // After Failed: the page file's failure as its writer gave it (the file or folder and the
    // reason), or ENOMEM when memory ran short (for loading the module too, or inside cairo,
    // whose other failures these requests cannot meet). After ModuleMissing: the module's
    // cause, with the loader's reason.
    FailureCause cause;
};

// What the sheet is of: `facts` without the counts and the SHA-256, which come from `symbols`
// and from `original`, the original file's bytes.
struct SheetContent {
    SheetFacts facts;
    const std::vector<std::uint8_t>* original = nullptr;
};

// Draws `symbols` (1 to 32: the data members, then any recovery symbols) under the heading
// and writes the page files through `fileOps`; their names are added to `paths` as each is
// begun. On Failed or ModuleMissing no new file is left, and the outcome says why; pass a
// DeferredRenames so that the page files of a sheet (and the symbols' files with them) appear
// together.
SheetOutcome WriteSheet(const std::string& path, SheetFormat format, Paper paper,
                        const SheetContent& content, const std::vector<SheetSymbol>& symbols,
                        FileOps& fileOps, std::vector<std::string>& paths);
