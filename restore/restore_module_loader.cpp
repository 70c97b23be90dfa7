// The tool's side of the restore module: loading it and copying its results
// into C++ types.
#include "restore_module.h"

#include <utility>

#include "address_space.h"
#include "lzh_signature.h"
#include "translated_text.h"

namespace {

// GLib ends the process when an allocation of its own fails, and GdkPixbuf's
// guess of an image's type crashes inside GIO, so an image goes to the module
// only while this much address space is left beyond what its decoding and the
// symbol search ask for themselves (which fail cleanly). Under a limit that
// leaves less, memory is said to be short.
constexpr std::size_t decodingHeadroom = 8u << 20;

RestoreModule::Symbol SymbolOf(const VantrelSymbol& s) {
    return {{s.bytes, s.bytes + s.size},
            s.sequenceIndex,
            s.sequenceSize,
            s.sequenceId != nullptr ? s.sequenceId : "",
            s.version,
            s.level};
}

}  // namespace

RestoreModule::RestoreModule() {
    if (!module.Load(restoreModule)) {
        unavailable = module.Unavailable(restoreModule);
        return;
    }
    readImage = module.Find<decltype(VantrelReadImage)>("VantrelReadImage");
    releaseImageReport =
        module.Find<decltype(VantrelReleaseImageReport)>("VantrelReleaseImageReport");
    openPayload = module.Find<decltype(VantrelOpenPayload)>("VantrelOpenPayload");
    releasePayload = module.Find<decltype(VantrelReleasePayload)>("VantrelReleasePayload");
    if (openPayload == nullptr || releasePayload == nullptr || releaseImageReport == nullptr ||
        readImage == nullptr) {
        readImage = nullptr;
        unavailable = module.Unavailable(restoreModule);
    }
}

bool RestoreModule::ReadSymbols(std::span<const std::uint8_t> image, std::vector<Symbol>& symbols,
                                std::string& cause) {
    ImageReport report;
    const bool read = ReadImage(image, false, report, cause);
    symbols = std::move(report.symbols);
    return read;
}

bool RestoreModule::ReadImage(std::span<const std::uint8_t> image, bool everyPass,
                              ImageReport& report, std::string& cause) {
    report = {};
    outOfMemory = false;
    if (!Loaded()) {
        cause = unavailable.Reason();
        return false;
    }
    const VantrelReadOptions options{everyPass ? 1 : 0};
    VantrelImageReport result{};
    if (!AddressSpaceLeft(decodingHeadroom) ||
        readImage(image.data(), image.size(), &options, &result) == 0) {
        outOfMemory = true;
        cause = Translated("out of memory");
        return false;
    }
    const bool read = result.imageRead != 0;
    if (!read) {
        // The module gives its reasons in the catalog's words, translated here.
        cause = Translated(result.cause != nullptr
                               ? result.cause
                               : MarkedForTranslation("the image cannot be decoded"));
    }
    for (std::size_t i = 0; read && i < result.count; ++i) {
        const VantrelSymbol& s = result.symbols[i];
        report.symbols.push_back(SymbolOf(s));
    }
    report.unread = read ? result.unread : 0;
    report.stopped = read && result.searchStopped != 0;
    releaseImageReport(&result);
    return read;
}

bool RestoreModule::OpenPayload(std::span<const std::uint8_t> decoded, bool raw, Contents& contents,
                                std::string& cause) {
    contents = {};
    outOfMemory = false;
    unpackMissing = false;
    if (!Loaded()) {
        cause = unavailable.Reason();
        return false;
    }
    // Bytes that are no archive are the file: the module that unpacks is not needed.
    if (raw || !StartsWithLzhHeader(decoded)) {
        contents.bytes.assign(decoded.begin(), decoded.end());
        return true;
    }
    VantrelPayload result{};
    if (openPayload(decoded.data(), decoded.size(), raw ? 1 : 0, &result) == 0) {
        outOfMemory = true;
        cause = Translated("out of memory");
        return false;
    }
    const bool opened = result.opened != 0;
    if (opened) {
        contents.isArchive = result.isArchive != 0;
        contents.bytes.assign(result.bytes, result.bytes + result.size);
        contents.storedName.assign(result.storedName, result.storedNameSize);
        if (result.hasModified != 0) {
            contents.modified = static_cast<std::time_t>(result.modified);
        }
    } else {
        unpackMissing = result.unavailable != 0;
        cause =
            Translated(result.cause != nullptr ? result.cause
                                               : MarkedForTranslation("the archive is damaged"));
    }
    releasePayload(&result);
    return opened;
}
