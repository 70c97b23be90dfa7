/*
 * Builds the whole SVG text in memory and passes it to the sink in a single write. WriteSvgImage
 * checks the layout, derives the view box from the module count and the printed length from
 * SideLength, then lets AppendDarkRuns fill in the path data. Coordinates are in modules, so
 * within the text the module size and resolution change only the width and height attributes.
 */
#include "svg_image.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "bitmap_layout.h"
#include "image_sink.h"

namespace {

// The image's side: pixels, or millimetres to three places for a resolution.
std::string SideLength(std::int32_t pixels, std::int32_t dpi) {
    // Zero means no resolution was given; it must also be kept away from the division below.
    if (dpi == 0) {
        return std::to_string(pixels);
    }
    // Adding half the divisor rounds to the nearest micrometre: 290 pixels at 300 dpi give 7366150
    // / 300 = 24553, printed as "24.553mm". The LL constant keeps the product out of 32 bits,
    // which it would overflow above 84546 pixels.
    const long long micrometres = (pixels * 25400LL + dpi / 2) / dpi;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lldmm", micrometres / 1000, micrometres % 1000);
    return text;
}

// One rectangle per run of dark modules in a row, all of them one subpath
// each of a single path, wound the same way.
void AppendDarkRuns(const ModuleMatrix& modules, std::int32_t symbolSize, std::int32_t margin,
                    std::string& path) {
    // Four numbers of at most 11 characters and eight fixed ones make 52, so the conversions
    // cannot run out of room.
    char text[64];
    const auto append = [&](char* end) { path.append(text, static_cast<std::size_t>(end - text)); };
    for (std::int32_t y = 0; y < symbolSize; ++y) {
        for (std::int32_t x = 0; x < symbolSize;) {
            // The matrix is indexed column first, so x comes before y although the scan goes row
            // by row.
            if (modules[x][y] == 0) {
                ++x;
                continue;
            }
            const std::int32_t start = x;
            while (x < symbolSize && modules[x][y] != 0) {
                ++x;
            }
            // "M<x>,<y>h<run>v1h-<run>z"
            char* at = text;
            *at++ = 'M';
            // The margin shifts the run into the view box: dark modules 2 to 4 of row 0 with
            // margin 4 give "M6,4h3v1h-3z".
            at = std::to_chars(at, text + sizeof text, start + margin).ptr;
            *at++ = ',';
            at = std::to_chars(at, text + sizeof text, y + margin).ptr;
            *at++ = 'h';
            char* const run = at;
            at = std::to_chars(at, text + sizeof text, x - start).ptr;
            const std::size_t runLength = static_cast<std::size_t>(at - run);
            for (const char c : {'v', '1', 'h', '-'}) {
                *at++ = c;
            }
            // The way back is as long as the way out, so its digits are copied instead of
            // converted again.
            std::memcpy(at, run, runLength);
            at += runLength;
            *at++ = 'z';
            append(at);
        }
    }
}

}  // namespace

bool WriteSvgImage(const ModuleMatrix& modules, std::int32_t symbolSize, const ImageLayout& layout,
                   ImageSink& sink) {
    if (!LayoutInRange(symbolSize, layout)) {
        return false;
    }
    // The margin counts on both sides: 21 modules with a margin of 4 make 29 units.
    const std::int32_t side = symbolSize + 2 * layout.margin;
    const std::string units = std::to_string(side);
    const std::string length = SideLength(side * layout.moduleSize, layout.dpi);
    std::string svg;
    try {
        svg.reserve(64 * 1024);
        svg =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
            length + "\" height=\"" + length + "\" viewBox=\"0 0 " + units + ' ' + units +
            "\" shape-rendering=\"crispEdges\">\n"
            "<rect width=\"" +
            units + "\" height=\"" + units + "\" fill=\"#fff\"/>\n<path fill=\"#000\" d=\"";
        AppendDarkRuns(modules, symbolSize, layout.margin, svg);
        svg += "\"/>\n</svg>\n";
    } catch (...) {
        // The sink has received nothing at this point, so a failed allocation leaves no partial
        // image in it.
        return false;  // no memory for the text
    }
    return sink.Write(svg.data(), svg.size()) && sink.Finish();
}
