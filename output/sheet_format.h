// The file formats of a printable sheet, told by the sheet's file name.
#pragma once

#include <cstdint>
#include <string_view>

enum class SheetFormat : std::int32_t { Pdf = 0, Png = 1, Svg = 2 };

struct SheetFormatName {
    SheetFormat format;
    std::string_view extension;  // lower case; matched without regard to case
};

inline constexpr SheetFormatName sheetFormatNames[] = {
    {SheetFormat::Pdf, ".pdf"}, {SheetFormat::Png, ".png"}, {SheetFormat::Svg, ".svg"}};

// The format a sheet's name asks for, by its extension, which must follow a name of at least
// one byte ("dir/.pdf" is no sheet's name).
constexpr bool SheetFormatFor(std::string_view path, SheetFormat& format) {
    for (const SheetFormatName& known : sheetFormatNames) {
        const std::size_t length = known.extension.size();
        if (path.size() <= length || path[path.size() - length - 1] == '/') {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < length; ++i) {
            char c = path[path.size() - length + i];
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            same = same && c == known.extension[i];
        }
        if (same) {
            format = known.format;
            return true;
        }
    }
    return false;
}
