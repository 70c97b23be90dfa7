/*
 * Reads written image files back through the restore module and compares what comes out with the
 * bytes that went in. ReadOnlySymbol gets the one symbol of a file, and ComparePayload opens its
 * payload and gives the verdict. A set is first joined by AssembleSet, while recovery symbols are
 * compared byte for byte without opening a payload. Each check makes its own module, must find it
 * loaded before using it, and stops at the first file that fails. Running out of memory, even as
 * an exception, becomes a verdict of its own, so that it is not mistaken for a bad symbol.
 */
#include "symbol_check.h"

#include <cerrno>
#include <new>
#include <utility>

#include "input_file.h"
#include "restore_module.h"
#include "set_assembly.h"
#include "translated_text.h"

namespace {

// Without a `cause` the result has only the verdict, as for bytes that simply differ.
SymbolCheckResult Verdict(SymbolCheck check, FailureCause cause = {}) {
    return {check, std::move(cause)};
}

SymbolCheckResult Said(SymbolCheck check, const std::string& path, const std::string& reason) {
    FailureCause cause;
    cause.RecordText(path, reason.c_str());
    return Verdict(check, std::move(cause));
}

// The image file at `path` whole, up to the restore module's limit, as --restore reads it.
bool ReadImageFile(const std::string& path, std::vector<std::uint8_t>& bytes, FailureCause& cause) {
    InputFile file;
    if (!file.Open(path.c_str(), &cause)) {
        // The text takes the place of the cause from Open, so that a directory, for example, is
        // reported for what it is.
        if (file.NotRegular()) {
            cause.RecordText(path, MarkedForTranslation("Not a regular file"));
        }
        return false;
    }
    // Tested before the buffer is made, so a file over the limit is refused without taking memory
    // for it.
    if (file.Size() > restoreImageBytesLimit) {
        cause.Record(path, EFBIG);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(file.Size()));
    const std::int64_t got = file.ReadAll(bytes.data(), bytes.size());
    if (got < 0) {
        // A failed read may leave errno at 0, which would read as no error at all; EIO stands in
        // for it then.
        cause.Record(path, errno != 0 ? errno : EIO);
        return false;
    }
    // The file may have become shorter since its size was taken. Cutting the buffer to what was
    // read keeps the zeros that `resize` put there from passing as image data.
    bytes.resize(static_cast<std::size_t>(got));
    return true;
}

// The one symbol in the image file at `path`: Match, or why there is none (the file cannot be
// read or holds none or several, or memory ran short).
SymbolCheckResult ReadOnlySymbol(RestoreModule& module, const std::string& path,
                                 RestoreModule::Symbol& symbol) {
    std::vector<std::uint8_t> image;
    std::vector<RestoreModule::Symbol> symbols;
    FailureCause unread;
    if (!ReadImageFile(path, image, unread)) {
        return Verdict(unread.error == ENOMEM ? SymbolCheck::OutOfMemory : SymbolCheck::Unreadable,
                       std::move(unread));
    }
    std::string cause;
    // A false return means the image itself could not be read. An image that was read but shows no
    // symbol returns true with an empty list and is handled further down.
    if (!module.ReadSymbols(image, symbols, cause)) {
        if (module.RanOutOfMemory()) {
            FailureCause memory;
            memory.Record(path, ENOMEM);
            return Verdict(SymbolCheck::OutOfMemory, std::move(memory));
        }
        return Said(SymbolCheck::Unreadable, path,
                    FormattedText(Translated("not readable as an image: %s"), cause.c_str()));
    }
    if (symbols.empty()) {
        return Said(SymbolCheck::Unreadable, path, Translated("no QR Code found"));
    }
    // With two or more symbols it cannot be told which one was written, so none is picked, even if
    // one of them would match.
    if (symbols.size() > 1) {
        return Said(SymbolCheck::Unreadable, path,
                    FormattedText(TranslatedPlural("%zu QR Code found where one was written",
                                                   "%zu QR Codes found where one was written",
                                                   symbols.size()),
                                  symbols.size()));
    }
    // Set only on this path; after another verdict the caller must not use `symbol`.
    symbol = std::move(symbols.front());
    return Verdict(SymbolCheck::Match);
}

// The payload of the decoded bytes against the input: its member when packed, else the bytes.
SymbolCheckResult ComparePayload(RestoreModule& module, const std::string& path,
                                 const std::vector<std::uint8_t>& decoded,
                                 const std::vector<std::uint8_t>& expected, bool packed) {
    RestoreModule::Contents contents;
    std::string cause;
    // The second argument is true for an input that was not packed, whose bytes are wanted as they
    // are. The failures below are told apart from the least to do with the symbol to the most:
    // memory, then unpacking, then the archive itself.
    if (!module.OpenPayload(decoded, !packed, contents, cause)) {
        if (module.RanOutOfMemory()) {
            FailureCause memory;
            memory.Record(path, ENOMEM);
            return Verdict(SymbolCheck::OutOfMemory, std::move(memory));
        }
        // Nothing was compared when unpacking is not available, so this is no Mismatch. The path
        // stays empty because the image is not at fault.
        if (module.UnpackingUnavailable()) {
            FailureCause unavailable;
            unavailable.RecordText({}, cause.c_str());
            return Verdict(SymbolCheck::ModuleMissing, std::move(unavailable));
        }
        return Said(
            SymbolCheck::Mismatch, path,
            FormattedText(Translated("the archive in the QR Code is damaged: %s"), cause.c_str()));
    }
    // The kind must agree as well as the bytes: a payload that was meant to be an archive but
    // opened as plain bytes is a mismatch.
    if (contents.isArchive != packed || contents.bytes != expected) {
        return Verdict(SymbolCheck::Mismatch);
    }
    return Verdict(SymbolCheck::Match);
}

// A module there but without room to map it is memory running short, not a missing module.
SymbolCheckResult NotLoaded(const RestoreModule& module) {
    const FailureCause& cause = module.UnavailableCause();
    return Verdict(cause.error == ENOMEM ? SymbolCheck::OutOfMemory : SymbolCheck::ModuleMissing,
                   cause);
}

SymbolCheckResult CheckedSymbol(RestoreModule& module, const std::string& imagePath,
                                const std::vector<std::uint8_t>& expected, bool packed) {
    RestoreModule::Symbol symbol;
    // The failed verdict is passed on with its cause, which already names the image.
    if (SymbolCheckResult read = ReadOnlySymbol(module, imagePath, symbol);
        read.check != SymbolCheck::Match) {
        return read;
    }
    return ComparePayload(module, imagePath, symbol.bytes, expected, packed);
}

}  // namespace

SymbolCheckResult CheckSymbolFile(const std::string& imagePath,
                                  const std::vector<std::uint8_t>& expected, bool packed) {
    // The module is made inside the try block so that memory running short while it loads is
    // caught too, as well as in the buffers of the functions called from here.
    try {
        RestoreModule module;
        if (!module.Loaded()) {
            return NotLoaded(module);
        }
        return CheckedSymbol(module, imagePath, expected, packed);
    } catch (const std::bad_alloc&) {
        return Verdict(SymbolCheck::OutOfMemory);
    }
}

SymbolCheckResult CheckSymbolSetFiles(const std::vector<std::string>& imagePaths,
                                      const std::vector<std::uint8_t>& expected, bool packed) {
    // A single file holds an ordinary symbol, which carries no set data and would be refused below
    // as not in a set.
    if (imagePaths.size() == 1) {
        return CheckSymbolFile(imagePaths.front(), expected, packed);
    }
    try {
        RestoreModule module;
        if (!module.Loaded()) {
            return NotLoaded(module);
        }
        std::vector<SetPiece> pieces;
        for (const std::string& path : imagePaths) {
            RestoreModule::Symbol symbol;
            if (SymbolCheckResult read = ReadOnlySymbol(module, path, symbol);
                read.check != SymbolCheck::Match) {
                return read;
            }
            // Must come before the symbol joins `pieces`: there a size of -1 marks a recovery
            // symbol, and an ordinary symbol would be taken for one.
            if (symbol.sequenceSize <= 0) {
                return Said(SymbolCheck::Unreadable, path, Translated("not in a set"));
            }
            pieces.push_back(
                {path, symbol.sequenceIndex, symbol.sequenceSize, symbol.sequenceId, symbol.bytes});
        }
        // The parity is not ignored here, so a set whose bytes do not give it comes back
        // incomplete.
        const AssembledSet set = AssembleSet(pieces);
        // A complete set is not enough, since each file has to be a different member of it. Four
        // files holding a set of 3 with one member twice, or with a stray beside it, do join, but
        // the total of 3 is not 4. There may be no problem line in that case, and the cause stays
        // unknown.
        if (!set.complete || set.total != static_cast<std::int32_t>(imagePaths.size())) {
            FailureCause cause;
            if (!set.problems.empty()) {
                // Only the first problem is kept, without a path, since the line names its image
                // itself where there is one.
                cause.RecordText({}, set.problems.front().c_str());
            }
            return Verdict(SymbolCheck::Mismatch, std::move(cause));
        }
        // The joined message has no file of its own, so the first image's path stands for the set
        // in the causes.
        return ComparePayload(module, imagePaths.front(), set.message, expected, packed);
    } catch (const std::bad_alloc&) {
        return Verdict(SymbolCheck::OutOfMemory);
    }
}

SymbolCheckResult CheckRecoveryFiles(const std::vector<std::string>& imagePaths,
                                     const std::vector<std::vector<std::uint8_t>>& expected) {
    // No recovery symbols means nothing to check, and the module is not loaded for it.
    if (imagePaths.empty()) {
        return Verdict(SymbolCheck::Match);
    }
    try {
        RestoreModule module;
        if (!module.Loaded()) {
            return NotLoaded(module);
        }
        // File and row are paired by position, so `imagePaths` must be in the order of `expected`;
        // the right symbols in another order are a mismatch.
        for (std::size_t row = 0; row < imagePaths.size(); ++row) {
            RestoreModule::Symbol symbol;
            if (SymbolCheckResult read = ReadOnlySymbol(module, imagePaths[row], symbol);
                read.check != SymbolCheck::Match) {
                return read;
            }
            // A recovery symbol is written as an ordinary one. One that claims a place in a set is
            // a data member or something else, whatever its bytes are.
            if (symbol.sequenceSize > 0) {
                return Verdict(SymbolCheck::Unreadable);
            }
            // The bound is tested first, so a file beyond the last expected row is a mismatch and
            // `expected[row]` is not read there.
            if (row >= expected.size() || symbol.bytes != expected[row]) {
                return Verdict(SymbolCheck::Mismatch);
            }
        }
        return Verdict(SymbolCheck::Match);
    } catch (const std::bad_alloc&) {
        return Verdict(SymbolCheck::OutOfMemory);
    }
}
