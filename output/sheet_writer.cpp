#include "sheet_writer.h"

#include <cerrno>
#include <memory>
#include <new>
#include <utility>

#include "address_space.h"
#include "atomic_file_writer.h"
#include "module_loader.h"

namespace {

// The address space a sheet takes to draw beyond what is mapped already, with a margin:
// measured under RLIMIT_AS for 16 version-40 symbols (cairo's page images at 300 dpi for PNG).
constexpr std::size_t vectorSheetHeadroom = std::size_t{12} << 20;
constexpr std::size_t pngSheetHeadroom = std::size_t{40} << 20;

// The page files of one sheet, begun as the module hands over their first bytes.
struct PageFiles {
    // The pointers borrow WriteSheet's arguments, so a PageFiles must not outlive that call.
    const std::string* path;
    SheetFormat format;
    std::int32_t pages;
    FileOps* fileOps;
    std::vector<std::string>* paths;
    // The index is the page number, which is why writers are added in order without gaps.
    std::vector<std::unique_ptr<AtomicFileWriter>> writers;

    // A PDF holds every page; the other formats take a file per page.
    std::int32_t Count() const { return format == SheetFormat::Pdf ? 1 : pages; }
};

int WritePagePiece(void* closure, std::int32_t page, const unsigned char* data,
                   std::size_t length) {
    auto* files = static_cast<PageFiles*>(closure);
    // The callback runs beneath the module's and cairo's C frames, so running out of memory has to
    // become a return value here.
    try {
        if (page < 0 || page >= files->Count()) {
            return 0;
        }
        // Usually this begins one file, at a page's first piece, and does nothing for later
        // pieces. If page 2 came first, files 0, 1 and 2 would all be begun to keep index and page
        // equal.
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
    // The subtraction is unsigned, so the path needs at least four bytes. For "backup.png" the
    // size is 10 and dot is 6, which splits it into "backup" and ".png".
    const std::size_t dot = path.size() - 4;  // SheetFormatFor accepted a four-byte extension
    return path.substr(0, dot) + "-" + std::to_string(page + 1) + path.substr(dot);
}

std::int32_t SheetPageCount(Paper paper, std::int32_t side, std::int32_t count) {
    return SheetPages(SheetGeometryFor(paper, side), count);
}

SheetOutcome WriteSheet(const std::string& path, SheetFormat format, Paper paper,
                        const SheetContent& content, const std::vector<SheetSymbol>& symbols,
                        FileOps& fileOps, std::vector<std::string>& paths) {
    SheetOutcome outcome;
    const auto failed = [&](SheetResult result, FailureCause cause) {
        outcome.result = result;
        outcome.cause = std::move(cause);
        return outcome;
    };
    const auto outOfMemory = [&] {
        FailureCause cause;
        cause.Record(path, ENOMEM);
        return failed(SheetResult::Failed, cause);
    };
    if (symbols.empty() || symbols.size() > largestSheetSymbols) {
        FailureCause cause;
        cause.Record(path, EINVAL);
        return failed(SheetResult::Failed, cause);
    }
    LoadedModule module;
    auto* const draw = module.Load(sheetModule)
                           ? module.Find<decltype(VantrelDrawSheet)>("VantrelDrawSheet")
                           : nullptr;
    auto* const digest = module.Find<decltype(VantrelSheetSha256)>("VantrelSheetSha256");
    if (draw == nullptr || digest == nullptr) {
        FailureCause cause = module.Unavailable(sheetModule);
        // There, but no room to map it: memory ran short.
        return failed(cause.error == ENOMEM ? SheetResult::Failed : SheetResult::ModuleMissing,
                      cause);
    }

    // cairo and fontconfig do not all survive an allocation that fails midway (a crash in
    // cairo_show_page or FcConfigSubstitute under a tight address-space limit): a sheet is
    // drawn only with room for its pages left, else memory is said to run short.
    if (!AddressSpaceLeft(format == SheetFormat::Png ? pngSheetHeadroom : vectorSheetHeadroom)) {
        return outOfMemory();
    }

    SheetFacts facts = content.facts;
    facts.dataCount = 0;
    facts.recoveryCount = 0;
    std::int32_t side = 0;
    for (const SheetSymbol& symbol : symbols) {
        side = symbol.side > side ? symbol.side : side;
        facts.dataCount += symbol.recoveryIndex < 0 ? 1 : 0;
        facts.recoveryCount = symbol.recoveryIndex < 0 ? facts.recoveryCount : symbol.recoveryCount;
    }
    char hex[65] = "";
    if (content.original != nullptr) {
        digest(content.original->data(), content.original->size(), hex);
    }
    facts.sha256 = hex;
    const std::int32_t pages =
        SheetPageCount(paper, side, static_cast<std::int32_t>(symbols.size()));
    const SheetTexts texts =
        SheetTextsFor(facts, pages, DotsToMm(SheetGeometryFor(paper, side).module));

    std::vector<std::string> labels;
    std::vector<VantrelSheetSymbol> drawn;
    std::int32_t position = 0;
    for (const SheetSymbol& symbol : symbols) {
        const bool recovery = symbol.recoveryIndex >= 0;
        labels.push_back(recovery ? SheetLabel(symbol.recoveryIndex + 1, symbol.recoveryCount, true)
                                  : SheetLabel(++position, facts.dataCount, false));
    }
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        drawn.push_back({symbols[i].side, symbols[i].modules.data(), labels[i].c_str()});
    }
    std::vector<const char*> footers;
    for (const std::string& footer : texts.footers) {
        footers.push_back(footer.c_str());
    }
    // A PDF holds every page; PNG and SVG take a file each.
    PageFiles files{&path, format, pages, &fileOps, &paths, {}};
    const std::int32_t pageFiles = files.Count();
    const VantrelSheetRequest request{static_cast<std::int32_t>(format),
                                      static_cast<std::int32_t>(paper),
                                      {texts.heading[0].c_str(), texts.heading[1].c_str(),
                                       texts.heading[2].c_str(), texts.heading[3].c_str()},
                                      texts.paragraph.c_str(),
                                      footers.data(),
                                      static_cast<std::int32_t>(symbols.size()),
                                      drawn.data(),
                                      WritePagePiece,
                                      &files};
    if (draw(&request) != pageFiles ||
        static_cast<std::int32_t>(files.writers.size()) != pageFiles) {
        // A page file that failed says why; else the module failed on its own, which with
        // these requests is cairo running out of memory. The writers remove their files.
        for (const auto& writer : files.writers) {
            if (writer->Failure().Known()) {
                return failed(SheetResult::Failed, writer->Failure());
            }
        }
        return outOfMemory();
    }
    for (const auto& writer : files.writers) {
        if (!writer->Commit()) {
            FailureCause cause = writer->Failure();
            cause.Record(path, EIO);  // kept when the writer gave none
            return failed(SheetResult::Failed, cause);
        }
    }
    return outcome;
}
