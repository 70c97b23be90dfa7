/*
 * Runs the check inside a module loaded at run time and converts its int result back to a
 * SymbolCheck.
 */
#include "module_loader.h"
#include "symbol_check_module.h"

SymbolCheck CheckSymbolFileWithModule(const std::string& bmpPath,
                                      const std::vector<std::uint8_t>& expected) {
    platform::LoadedModule module;
    if (!module.Load(symbolCheckModuleName)) {
        return SymbolCheck::ModuleMissing;
    }
    using CheckFunction = decltype(&VantrelCheckSymbolFile);
    // The cast is unchecked, so the module's function must keep the signature declared in the
    // header.
    const auto check =
        reinterpret_cast<CheckFunction>(module.FindFunction(symbolCheckFunctionName));
    if (check == nullptr) {
        return SymbolCheck::ModuleMissing;
    }
    const int result = check(bmpPath.c_str(), expected.data(), expected.size());
    // Only the three listed results pass through; an unknown value such as 7 ends as
    // ModuleMissing.
    switch (static_cast<SymbolCheck>(result)) {
        case SymbolCheck::Match:
        case SymbolCheck::Mismatch:
        case SymbolCheck::Unreadable:
            return static_cast<SymbolCheck>(result);
        case SymbolCheck::ModuleMissing:
            break;
    }
    return SymbolCheck::ModuleMissing;  // a module of another build
}
