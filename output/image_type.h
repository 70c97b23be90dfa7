// The kinds of output a symbol can be written as, with the names and file
// extensions the command line knows them by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class ImageType { Bmp, Png, Svg, Utf8, Ansi };

struct ImageTypeName {
    ImageType type;
    std::string_view name;       // as given to -t, matched without regard to case
    std::string_view extension;  // of the default output name; empty for the text types
};

inline constexpr ImageTypeName imageTypeNames[] = {
    {ImageType::Bmp, "BMP", ".bmp"}, {ImageType::Png, "PNG", ".png"},
    {ImageType::Svg, "SVG", ".svg"}, {ImageType::Utf8, "UTF8", ""},
    {ImageType::Ansi, "ANSI", ""},
};

constexpr const ImageTypeName& NameOf(ImageType type) {
    return imageTypeNames[static_cast<std::size_t>(type)];
}

// The text types are drawn with characters for a terminal, the others are images.
constexpr bool IsTextType(ImageType type) {
    return NameOf(type).extension.empty();
}

constexpr bool NamesAreInOrder() {
    for (std::size_t i = 0; i < std::size(imageTypeNames); ++i) {
        if (static_cast<std::size_t>(imageTypeNames[i].type) != i) {
            return false;
        }
    }
    return true;
}
static_assert(NamesAreInOrder(), "imageTypeNames is indexed by ImageType");

// How a symbol is laid out in its image, whatever the type.
struct ImageLayout {
    std::int32_t moduleSize = 2;  // pixels per module, 1 to 20 (images only)
    std::int32_t margin = 4;      // modules of quiet zone on every side, 0 to 40
    std::int32_t dpi = 0;         // the resolution to store, 1 to 10,000; 0: the type's default
};
