// The name of a symbol's image file, as the program writes it and as a restore reads it back:
// the input's name, "_QRCODE" and the image's extension ("report.pdf" gives
// "report.pdf_QRCODE.bmp"; a set numbers its members after it, "report.pdf_QRCODE-01.bmp").
// Restoring takes the ending off again to name the restored file (restored_name.h). Both
// front ends and the restore follow this one rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::string_view symbolFileEnding = "_QRCODE";

// The image's name for the input `inputName` (a path or a plain name, kept as it is) with
// `extension` (".bmp", ".png", ".svg"; empty for the dialog's suggestion, to which the save
// dialog adds it).
inline std::string SymbolFileName(std::string_view inputName, std::string_view extension = {}) {
    std::string name(inputName);
    name += symbolFileEnding;
    name += extension;
    return name;
}

// The input's name an image's name was written under, the rule undone on the last part of
// `imagePath`: "dir/report.pdf_QRCODE.bmp" gives "report.pdf", as does any extension after
// the ending. Empty when the name has no extension or no such ending. The bytes are as they
// stand: a restore makes a plain file name of them.
constexpr std::string_view InputNameOfSymbolFile(std::string_view imagePath) {
    const std::size_t slash = imagePath.rfind('/');
    std::string_view name =
        slash == std::string_view::npos ? imagePath : imagePath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) {
        return {};
    }
    name = name.substr(0, dot);
    if (!name.ends_with(symbolFileEnding)) {
        return {};
    }
    name.remove_suffix(symbolFileEnding.size());
    return name;
}
