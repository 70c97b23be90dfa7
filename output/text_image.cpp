/*
 * Builds the whole drawing as one string in memory and only then hands it to the sink. A refused
 * layout or a lack of memory therefore returns false before the sink has received anything. A
 * false result can also come from the sink itself, whose Finish runs only after a successful
 * Write.
 */
#include "text_image.h"

#include <string>
#include <string_view>

#include "bitmap_layout.h"
#include "image_sink.h"

namespace {

constexpr std::string_view upperHalf = "\u2580";
constexpr std::string_view lowerHalf = "\u2584";
constexpr std::string_view fullBlock = "\u2588";
constexpr std::string_view whiteOnBlack = "\x1b[97;40m";
constexpr std::string_view resetColours = "\x1b[0m";

}  // namespace

bool WriteHalfBlockText(const ModuleMatrix& modules, std::int32_t symbolSize,
                        const ImageLayout& layout, bool ansiColours, ImageSink& sink) {
    if (!LayoutInRange(symbolSize, layout)) {
        return false;
    }
    const std::int32_t margin = layout.margin;
    const std::int32_t side = symbolSize + 2 * margin;
    // Image coordinates; outside the symbol is the quiet zone, below the
    // image (an odd side's last line) is the terminal's ground.
    const auto light = [&](std::int32_t x, std::int32_t y) {
        if (y >= side) {
            return false;
        }
        const std::int32_t mx = x - margin;
        const std::int32_t my = y - margin;
        // The bounds tests come first, so the matrix is read only inside the symbol; its first
        // index is the column.
        return mx < 0 || my < 0 || mx >= symbolSize || my >= symbolSize || modules[mx][my] == 0;
    };

    std::string text;
    try {
        // With symbolSize 21 and margin 4, side is 29: y runs 0, 2, ... 28, giving 15 lines, the
        // last pairing row 28 with the dark row 29.
        for (std::int32_t y = 0; y < side; y += 2) {
            if (ansiColours) {
                text += whiteOnBlack;
            }
            for (std::int32_t x = 0; x < side; ++x) {
                const bool top = light(x, y);
                const bool bottom = light(x, y + 1);
                text += top && bottom ? fullBlock : top ? upperHalf : bottom ? lowerHalf : " ";
            }
            // Reset before the line break, so that the black ground does not run on past the
            // image.
            if (ansiColours) {
                text += resetColours;
            }
            text += '\n';
        }
    } catch (...) {
        return false;  // no memory for the text
    }
    return sink.Write(text.data(), text.size()) && sink.Finish();
}
