#include "symbol_check.h"

#include "member_extraction.h"
#include "restore_module.h"
#include "whole_file.h"

SymbolCheck CheckSymbolFile(const std::string& imagePath, const std::vector<std::uint8_t>& expected,
                            bool packed) {
    RestoreModule module;
    if (!module.loaded()) {
        return SymbolCheck::ModuleMissing;
    }
    std::vector<std::uint8_t> image;
    std::vector<RestoreModule::Symbol> symbols;
    std::string cause;
    if (!ReadWholeFile(imagePath, maxMemberBytes, image) ||
        !module.ReadSymbols(image, symbols, cause) || symbols.size() != 1) {
        return SymbolCheck::Unreadable;
    }
    RestoreModule::Contents contents;
    if (!module.OpenPayload(symbols.front().bytes, !packed, contents, cause) ||
        contents.isArchive != packed) {
        return SymbolCheck::Mismatch;
    }
    return contents.bytes == expected ? SymbolCheck::Match : SymbolCheck::Mismatch;
}
