#include "sheet_writer.h"

#include <memory>
#include <new>

#include "atomic_file_writer.h"
#include "module_loader.h"

namespace {

// The page files of one sheet, begun as the module hands over their first bytes.
struct PageFiles {
    const std::string* path;
    SheetFormat format;
    std::int32_t pages;
    FileOps* fileOps;
    std::vector<std::string>* paths;
    std::vector<std::unique_ptr<AtomicFileWriter>> writers;

    // A PDF holds every page; the other formats take a file per page.
    std::int32_t Count() const { return format == SheetFormat::Pdf ? 1 : pages; }
};

int WritePagePiece(void* closure, std::int32_t page, const unsigned char* data,
                   std::size_t length) {
    auto* files = static_cast<PageFiles*>(closure);
    try {
        if (page < 0 || page >= files->Count()) {
            return 0;
        }
        while (static_cast<std::int32_t>(files->writers.size()) <= page) {
            const auto next = static_cast<std::int32_t>(files->writers.size());
            files->paths->push_back(SheetPagePath(*files->path, files->format, next, files->pages));
            files->writers.push_back(std::make_unique<AtomicFileWriter>(*files->fileOps));
            if (!files->writers.back()->Begin(files->paths->back().c_str())) {
                return 0;
            }
        }
        return files->writers[static_cast<std::size_t>(page)]->Write(data, length) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace

std::string SheetPagePath(const std::string& path, SheetFormat format, std::int32_t page,
                          std::int32_t pages) {
    if (format == SheetFormat::Pdf || pages <= 1) {
        return path;
    }
    const std::size_t dot = path.size() - 4;  // SheetFormatFor accepted a four-byte extension
    return path.substr(0, dot) + "-" + std::to_string(page + 1) + path.substr(dot);
}

std::int32_t SheetPageCount(Paper paper, std::int32_t side, std::int32_t count) {
    return SheetPages(SheetGeometryFor(paper, side), count);
}

SheetResult WriteSheet(const std::string& path, SheetFormat format, Paper paper,
                       const std::string& heading, const std::string& restoreLine,
                       const std::vector<SheetSymbol>& symbols, FileOps& fileOps,
                       std::vector<std::string>& paths) {
    if (symbols.empty() || symbols.size() > 32) {  // 16 data members and 16 recovery symbols
        return SheetResult::Failed;
    }
    platform::LoadedModule module;
    if (!module.Load(sheetModuleName)) {
        return SheetResult::ModuleMissing;
    }
    const auto draw =
        reinterpret_cast<decltype(&VantrelDrawSheet)>(module.FindFunction(sheetFunctionName));
    if (draw == nullptr) {
        return SheetResult::ModuleMissing;
    }

    std::int32_t side = 0;
    std::vector<VantrelSheetSymbol> drawn;
    for (const SheetSymbol& symbol : symbols) {
        side = symbol.side > side ? symbol.side : side;
        drawn.push_back(
            {symbol.side, symbol.modules.data(), symbol.recoveryIndex, symbol.recoveryCount});
    }
    const std::int32_t pages =
        SheetPageCount(paper, side, static_cast<std::int32_t>(symbols.size()));
    // A PDF holds every page; PNG and SVG take a file each.
    PageFiles files{&path, format, pages, &fileOps, &paths, {}};
    const std::int32_t pageFiles = files.Count();
    const VantrelSheetRequest request{static_cast<std::int32_t>(format),
                                      static_cast<std::int32_t>(paper),
                                      heading.c_str(),
                                      restoreLine.c_str(),
                                      static_cast<std::int32_t>(symbols.size()),
                                      drawn.data(),
                                      WritePagePiece,
                                      &files};
    if (draw(&request) != pageFiles ||
        static_cast<std::int32_t>(files.writers.size()) != pageFiles) {
        return SheetResult::Failed;  // the writers remove their files
    }
    for (const auto& writer : files.writers) {
        if (!writer->Commit()) {
            return SheetResult::Failed;
        }
    }
    return SheetResult::Written;
}
