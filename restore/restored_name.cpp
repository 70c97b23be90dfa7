/*
 * Turns a symbol image's path back into a plain file name for the restored file. A set's image
 * first loses its member or recovery suffix, then goes the same way as a single image.
 */
#include "restored_name.h"

#include "safe_name.h"
#include "symbol_file_name.h"

std::string NameFromImageName(std::string_view imagePath) {
    return SafeBaseName(InputNameOfSymbolFile(imagePath));
}

std::string NameFromSetImageName(const std::string& imagePath) {
    // "-NN" (a member) or "-R1" to "-R16" (a recovery symbol) just before the extension, which
    // NameFromImageName then takes off with the ending.
    const std::size_t dot = imagePath.rfind('.');
    const std::size_t slash = imagePath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (dot == std::string::npos || dot < nameStart) {
        return {};
    }
    const auto isDigit = [&](std::size_t at) {
        return imagePath[at] >= '0' && imagePath[at] <= '9';
    };
    const std::size_t name = dot - nameStart;
    std::size_t suffix = 0;
    // A length of 4 keeps all three suffix characters inside the base name, with at least one
    // before them.
    if (name >= 4 && imagePath[dot - 3] == '-' && isDigit(dot - 2) && isDigit(dot - 1)) {
        suffix = 3;
    } else if (name >= 4 && imagePath[dot - 3] == '-' && imagePath[dot - 2] == 'R' &&
               isDigit(dot - 1)) {
        suffix = 3;
    } else if (name >= 5 && imagePath[dot - 4] == '-' && imagePath[dot - 3] == 'R' &&
               isDigit(dot - 2) && isDigit(dot - 1)) {
        suffix = 4;
    }
    if (suffix == 0) {
        return {};
    }
    // "a.pdf_QRCODE-R12.bmp" loses four characters before the dot and goes on as
    // "a.pdf_QRCODE.bmp".
    return NameFromImageName(imagePath.substr(0, dot - suffix) + imagePath.substr(dot));
}
