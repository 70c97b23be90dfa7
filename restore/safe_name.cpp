/*
 * Derives a plain file name from an archive's stored path or from an image's name. Both ways end
 * in SafeBaseName, and an empty result means that no usable name was found.
 */
#include "safe_name.h"

namespace {

constexpr std::string_view defaultOutputEnding = "_QRCODE";

// The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and count as
// a control character.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

}  // namespace

std::string SafeBaseName(std::string_view storedPath) {
    // Archives from other systems separate folders with '\'; a name ending in
    // a separator names a folder, not a file.
    const std::size_t separator = storedPath.find_last_of("/\\");
    const std::string_view last =
        separator == std::string_view::npos ? storedPath : storedPath.substr(separator + 1);
    if (last.empty() || last == "." || last == "..") {
        return {};
    }
    std::string name(last);
    for (char& c : name) {
        if (IsControl(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

std::string NameFromImageName(std::string_view imagePath) {
    const std::size_t slash = imagePath.rfind('/');
    std::string_view name =
        slash == std::string_view::npos ? imagePath : imagePath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // An extension is required: "a_QRCODE" and "a_QRCODE." both give no name.
    if (dot == std::string_view::npos || dot + 1 == name.size()) {
        return {};
    }
    name = name.substr(0, dot);
    if (!name.ends_with(defaultOutputEnding)) {
        return {};
    }
    name.remove_suffix(defaultOutputEnding.size());
    // Only '/' was cut above; this also cuts at '\'.
    return SafeBaseName(name);
}
