// The name a restored file gets from its image's name, without -o: the tool's default output
// name undone (symbol_file_name.h) and made a plain file name.
#pragma once

#include <string>
#include <string_view>

// "report.pdf_QRCODE.bmp" gives "report.pdf", as does any image extension after "_QRCODE".
// Empty when the name has no such ending (or nothing usable before it).
std::string NameFromImageName(std::string_view imagePath);

// The name a restored set gets from the image of its first symbol, the default output name of
// a set undone: "report.pdf_QRCODE-01.bmp" gives "report.pdf". Empty when the name has no
// such ending.
std::string NameFromSetImageName(const std::string& imagePath);
