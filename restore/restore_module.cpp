// The restore module's exported functions. zxing-cpp is a large library that
// only restoring and checking need; libpng, libdeflate and libjpeg (the
// decoding module), GdkPixbuf, poppler and librsvg (the page module) and
// libarchive (the unpack module) are loaded from here only for the files that
// need them. Nothing may be thrown across this C boundary.
#include "restore_module.h"

#include <memory>
#include <new>

#include "bounded_search.h"
#include "finder_patterns.h"
#include "image_decoding.h"
#include "module_loader.h"
#include "page_module.h"
#include "png_jpeg_client.h"
#include "symbol_search.h"
#include "translated_text.h"

#define VANTREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct SymbolsOwner {
    std::string cause;
    std::vector<FoundSymbol> found;
    std::vector<VantrelSymbol> views;
    int unread = 0;
    bool stopped = false;
    bool imageRead = false;
};

// Pages of a document are drawn within this many pixels each, and at most this many pages.
constexpr std::uint64_t maxPagePixels = 1u << 25;
constexpr int maxDocumentPages = 16;

void Append(SearchOutcome& all, SearchOutcome&& page) {
    for (FoundSymbol& symbol : page.symbols) {
        all.symbols.push_back(std::move(symbol));
    }
    all.unread += page.unread;
    all.stopped = all.stopped || page.stopped;
}

struct PageSearch {
    SearchOutcome* found;
    const SearchOptions* options;
};

int SearchPage(void* context, const std::uint8_t* grey, int width, int height) {
    const auto* search = static_cast<PageSearch*>(context);
    GreyImage page;
    page.width = width;
    page.height = height;
    page.pixels.assign(grey, grey + static_cast<std::size_t>(width) * height);
    Append(*search->found, FindSymbols(page, *search->options));
    return 1;
}

// Draws a document's pages with the page module and searches each, all in a child process
// held to the deadline (drawing a hostile document can take long too).
void ReadDocument(SymbolsOwner& owner, std::span<const std::uint8_t> file, DocumentKind kind,
                  const SearchOptions& options) {
    if (kind == DocumentKind::Svg && !SvgDrawsOnlyItself(file)) {
        owner.cause = Translated("an SVG that refers to other images or files is not read");
        return;
    }
    const int format = kind == DocumentKind::Pdf ? VantrelPagePdf : VantrelPageSvg;
    SearchOutcome outcome;
    const auto drawAndSearch = [&](SearchOutcome& found, std::string& cause) {
        const PageModule* pages = LoadPageModule(cause);
        if (pages == nullptr) {
            return false;
        }
        PageSearch search{&found, &options};
        char text[512] = "";
        if (pages->drawPages(file.data(), file.size(), format, maxPagePixels, maxDocumentPages,
                             SearchPage, &search, text, sizeof text) == 0) {
            cause = text;
            return false;
        }
        return true;
    };
    if (!RunInTime(drawAndSearch, options.deadline, outcome, owner.cause)) {
        return;
    }
    owner.imageRead = true;
    owner.found = std::move(outcome.symbols);
    owner.unread = outcome.unread;
    owner.stopped = outcome.stopped;
}

void ReadImageInto(SymbolsOwner& owner, std::span<const std::uint8_t> file,
                   const SearchOptions& options);

// Decodes the image and searches it, all within the time one image may take.
void ReadInto(SymbolsOwner& owner, std::span<const std::uint8_t> file, bool everyPass) {
    SearchOptions options;
    options.deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(restoreSecondsPerImage);
    options.everyPass = everyPass;
    if (const DocumentKind kind = DocumentKindOf(file); kind != DocumentKind::None) {
        options.deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(restoreSecondsPerDocument);
        ReadDocument(owner, file, kind, options);
    } else {
        ReadImageInto(owner, file, options);
    }
    for (const FoundSymbol& s : owner.found) {
        owner.views.push_back({s.bytes.data(), s.bytes.size(), s.sequenceIndex, s.sequenceSize,
                               s.sequenceId.c_str(), s.version, s.level});
    }
}

void ReadImageInto(SymbolsOwner& owner, std::span<const std::uint8_t> file,
                   const SearchOptions& options) {
    const bool everyPass = options.everyPass;
    // A large photo is searched at half size first, and at its full size only when that
    // finds nothing.
    if (!everyPass && IsLargePhotoInModule(file)) {
        GreyImage half;
        SearchOutcome outcome;
        if (DecodeImage(file, true, half, owner.cause) &&
            FindSymbolsInTime(half, options, outcome, owner.cause) && !outcome.symbols.empty()) {
            owner.imageRead = true;
            owner.found = std::move(outcome.symbols);
            owner.unread = outcome.unread;
            return;
        }
    }
    GreyImage grey;
    if (!DecodeImage(file, false, grey, owner.cause)) {
        return;
    }
    owner.imageRead = true;
    // The exact grid is quick and bounded by the image's size; the rest is not.
    if (!everyPass) {
        owner.found = FindOnExactGrid(grey);
    }
    // The exact grid reads the image as one symbol; a smaller one drawn inside it shows by
    // its own finder patterns, and detection then reads both (the tool's own 1-bit BMPs hold
    // one symbol each).
    const bool nested = owner.found.size() == 1 && !IsMonochromeBmp(file) && SymbolsSeen(grey) > 1;
    if (owner.found.empty() || nested) {
        SearchOutcome outcome;
        SearchOptions rest = options;
        rest.passes &= ~1u;  // the exact grid has been tried
        if (!FindSymbolsInTime(grey, rest, outcome, owner.cause)) {
            owner.imageRead = false;
            return;
        }
        if (nested && outcome.symbols.size() <= 1) {
            return;  // the grid's symbol stands
        }
        owner.found = std::move(outcome.symbols);
        owner.unread = outcome.unread;
        owner.stopped = outcome.stopped;
    }
}

}  // namespace

VANTREL_EXPORT int VantrelReadImage(const unsigned char* image, std::size_t size,
                                    const VantrelReadOptions* options, VantrelImageReport* report) {
    *report = {};
    try {
        auto owner = std::make_unique<SymbolsOwner>();
        ReadInto(*owner, {image, size}, options != nullptr && options->everyPass != 0);
        report->imageRead = owner->imageRead ? 1 : 0;
        report->cause = owner->cause.c_str();
        report->count = owner->views.size();
        report->symbols = owner->views.data();
        report->unread = owner->unread;
        report->searchStopped = owner->stopped ? 1 : 0;
        report->owner = owner.release();
        return 1;
    } catch (...) {
        *report = {};
        return 0;
    }
}

VANTREL_EXPORT void VantrelReleaseImageReport(VantrelImageReport* report) {
    delete static_cast<SymbolsOwner*>(report->owner);
    *report = {};
}

// Unpacking is libarchive's, in the module vantrel_unpack.so, loaded the first time an archive
// is opened: restoring plain bytes, and reading symbols, never load it.
struct Unpacker {
    LoadedModule module;
    decltype(VantrelOpenPayload)* open = nullptr;
    decltype(VantrelReleasePayload)* release = nullptr;
};

Unpacker& TheUnpacker() {
    static Unpacker unpacker;
    if (unpacker.open == nullptr && unpacker.module.Load(unpackModule)) {
        unpacker.open = unpacker.module.Find<decltype(VantrelOpenPayload)>("VantrelOpenPayload");
        unpacker.release =
            unpacker.module.Find<decltype(VantrelReleasePayload)>("VantrelReleasePayload");
        if (unpacker.release == nullptr) {
            unpacker.open = nullptr;
        }
    }
    return unpacker;
}

VANTREL_EXPORT int VantrelOpenPayload(const unsigned char* decoded, std::size_t size, int raw,
                                      VantrelPayload* result) {
    *result = {};
    const Unpacker& unpacker = TheUnpacker();
    if (unpacker.open == nullptr) {
        static std::string cause;
        const FailureCause unavailable = unpacker.module.Unavailable(unpackModule);
        cause = unavailable.Reason();
        result->cause = cause.c_str();
        result->unavailable = 1;
        return unavailable.error == ENOMEM ? 0 : 1;
    }
    return unpacker.open(decoded, size, raw, result);
}

VANTREL_EXPORT void VantrelReleasePayload(VantrelPayload* result) {
    const Unpacker& unpacker = TheUnpacker();
    if (unpacker.release != nullptr && result->owner != nullptr) {
        unpacker.release(result);
    }
    *result = {};
}
