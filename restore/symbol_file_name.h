// The name of a symbol's image file, as the program writes it and as a restore reads it back:
// the input's name, "_QRCODE" and the image's extension ("report.pdf" gives
// "report.pdf_QRCODE.bmp"; a set numbers its members after it, "report.pdf_QRCODE-01.bmp").
// Restoring takes the ending off again to name the restored file. Both front ends and the
// restore follow this one rule.
#pragma once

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

// The restored file's name from the image's name, the tool's default output
// name undone: "report.pdf_QRCODE.bmp" gives "report.pdf", as does any image
// extension after "_QRCODE". Empty when the name has no such ending (or
// nothing usable before it).
std::string NameFromImageName(std::string_view imagePath);

// The name a restored set gets from the image of its first symbol, the default output name of
// a set undone: "report.pdf_QRCODE-01.bmp" gives "report.pdf". Empty when the name has no
// such ending.
std::string NameFromSetImageName(const std::string& imagePath);
