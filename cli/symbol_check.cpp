/*
 * Reads written symbol images back through the restore module and compares what they hold with the
 * expected bytes. Each check loads the module, reads exactly one symbol from each file, and stops
 * at the first result other than Match. Payload checks then open the decoded or joined bytes,
 * while recovery symbols are compared directly with their rows. The reason for a failed load is
 * kept in a static that ReportSymbolCheck reads later, so the check has to run before its report.
 */
#include "symbol_check.h"

#include <errno.h>

#include <cstdio>
#include <new>
#include <utility>

#include "input_reading.h"
#include "member_extraction.h"
#include "restore_module.h"
#include "set_assembly.h"
#include "translated_text.h"

namespace {

// The one symbol in the image file at `path`: Match, or why there is none (the file cannot be
// read or holds none or several, or memory ran short).
SymbolCheck ReadOnlySymbol(RestoreModule& module, const std::string& path,
                           RestoreModule::Symbol& symbol) {
    std::vector<std::uint8_t> image;
    std::vector<RestoreModule::Symbol> symbols;
    std::string cause;
    FailureCause unread;
    // The size limit bounds how much of the file is taken into memory. A read that fails for lack
    // of memory says nothing about the image, so it is kept apart from Unreadable.
    if (!ReadWholeFile(path, maxMemberBytes, image, unread)) {
        return unread.error == ENOMEM ? SymbolCheck::OutOfMemory : SymbolCheck::Unreadable;
    }
    // No symbol and several symbols are refused alike, since it would not be clear which one to
    // compare. The module is asked about memory first, so that a shortage is not reported as a bad
    // image.
    if (!module.ReadSymbols(image, symbols, cause) || symbols.size() != 1) {
        return module.ranOutOfMemory() ? SymbolCheck::OutOfMemory : SymbolCheck::Unreadable;
    }
    symbol = std::move(symbols.front());
    return SymbolCheck::Match;
}

// The payload of the decoded bytes against the input: its member when packed, else the bytes.
SymbolCheck ComparePayload(RestoreModule& module, const std::vector<std::uint8_t>& decoded,
                           const std::vector<std::uint8_t>& expected, bool packed) {
    RestoreModule::Contents contents;
    std::string cause;
    if (!module.OpenPayload(decoded, !packed, contents, cause)) {
        return module.ranOutOfMemory() ? SymbolCheck::OutOfMemory : SymbolCheck::Mismatch;
    }
    // The kind of payload has to agree as well as the bytes: an input that was packed must come
    // back as an archive, and one that was not must not.
    if (contents.isArchive != packed) {
        return SymbolCheck::Mismatch;
    }
    return contents.bytes == expected ? SymbolCheck::Match : SymbolCheck::Mismatch;
}

// Why the module could not be loaded, for the report.
FailureCause& LoaderFailure() {
    // Starts out empty and lives as long as the program, because the module object that knew the
    // cause is gone by the time the report is made. A later failed load overwrites it.
    static FailureCause failure;
    return failure;
}

// A module there but without room to map it is memory running short, not a missing module.
SymbolCheck NotLoaded(const RestoreModule& module) {
    if (module.unavailableCause().error == ENOMEM) {
        return SymbolCheck::OutOfMemory;
    }
    // Copying the cause may itself need memory. If that fails, the result is still ModuleMissing,
    // as the stored text only serves the message.
    try {
        LoaderFailure() = module.unavailableCause();
    } catch (const std::bad_alloc&) {
    }
    return SymbolCheck::ModuleMissing;
}

}  // namespace

SymbolCheck CheckSymbolFile(const std::string& imagePath, const std::vector<std::uint8_t>& expected,
                            bool packed) {
    RestoreModule module;
    if (!module.loaded()) {
        return NotLoaded(module);
    }
    RestoreModule::Symbol symbol;
    // Match from this step only means that one symbol was read; the comparison below gives the
    // actual verdict.
    if (const SymbolCheck read = ReadOnlySymbol(module, imagePath, symbol);
        read != SymbolCheck::Match) {
        return read;
    }
    return ComparePayload(module, symbol.bytes, expected, packed);
}

SymbolCheck CheckSymbolSetFiles(const std::vector<std::string>& imagePaths,
                                const std::vector<std::uint8_t>& expected, bool packed) {
    // A single file holds an ordinary symbol, which has no sequence size and would be turned away
    // by the loop below.
    if (imagePaths.size() == 1) {
        return CheckSymbolFile(imagePaths.front(), expected, packed);
    }
    RestoreModule module;
    if (!module.loaded()) {
        return NotLoaded(module);
    }
    std::vector<SetPiece> pieces;
    for (const std::string& path : imagePaths) {
        RestoreModule::Symbol symbol;
        if (const SymbolCheck read = ReadOnlySymbol(module, path, symbol);
            read != SymbolCheck::Match) {
            return read;
        }
        // A symbol that is not part of a set cannot be placed among the others, even if its bytes
        // are readable.
        if (symbol.sequenceSize <= 0) {
            return SymbolCheck::Unreadable;
        }
        pieces.push_back(
            {path, symbol.sequenceIndex, symbol.sequenceSize, symbol.sequenceId, symbol.bytes});
    }
    const AssembledSet set = AssembleSet(pieces);
    // Completeness alone is not enough: the set's total must also equal the number of files. A
    // complete set of 3 found among 4 files is a Mismatch.
    if (!set.complete || set.total != static_cast<std::int32_t>(imagePaths.size())) {
        return SymbolCheck::Mismatch;
    }
    return ComparePayload(module, set.message, expected, packed);
}

SymbolCheck CheckRecoveryFiles(const std::vector<std::string>& imagePaths,
                               const std::vector<std::vector<std::uint8_t>>& expected) {
    // With nothing to check, the module is not loaded, so its absence cannot fail a set without
    // recovery symbols.
    if (imagePaths.empty()) {
        return SymbolCheck::Match;
    }
    RestoreModule module;
    if (!module.loaded()) {
        return NotLoaded(module);
    }
    for (std::size_t row = 0; row < imagePaths.size(); ++row) {
        RestoreModule::Symbol symbol;
        if (const SymbolCheck read = ReadOnlySymbol(module, imagePaths[row], symbol);
            read != SymbolCheck::Match) {
            return read;
        }
        // Recovery symbols are ordinary ones, so a symbol that claims a place in a set is not the
        // one expected here.
        if (symbol.sequenceSize > 0) {
            return SymbolCheck::Unreadable;
        }
        // The row is tested against the size before it is used as an index; a file without an
        // expected row counts as a Mismatch.
        if (row >= expected.size() || symbol.bytes != expected[row]) {
            return SymbolCheck::Mismatch;
        }
    }
    return SymbolCheck::Match;
}

int ReportSymbolCheck(SymbolCheck result, const std::string& imagePath) {
    constexpr int exitMismatch = 70;   // EX_SOFTWARE: the written symbol reads back wrong
    constexpr int exitNoChecker = 69;  // EX_UNAVAILABLE: the symbol could not be checked
    constexpr int exitNoMemory = 3;    // the file is written, but could not be checked
    switch (result) {
        case SymbolCheck::Match:
            return 0;
        case SymbolCheck::Mismatch:
            std::fprintf(stderr,
                         Translated("Verification failed: the data read from %s differs from "
                                    "the input\n"),
                         imagePath.c_str());
            return exitMismatch;
        case SymbolCheck::Unreadable:
            std::fprintf(stderr,
                         Translated("Verification failed: no QR Code can be read from %s\n"),
                         imagePath.c_str());
            return exitMismatch;
        case SymbolCheck::OutOfMemory:
            std::fprintf(stderr, Translated("Cannot verify: not enough memory to read %s back\n"),
                         imagePath.c_str());
            return exitNoMemory;
        case SymbolCheck::ModuleMissing:
            std::fprintf(stderr, Translated("Cannot verify: %s\n"),
                         LoaderFailure().Describe().c_str());
            return exitNoChecker;
    }
    // Reached only for a value that is none of the enumerators, which is treated as a failed
    // verification.
    return exitMismatch;
}
