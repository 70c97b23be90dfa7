/*
 * Builds the whole SVG document in one string and hands it to the sink in a single write, so a
 * refused layout or a lack of memory for the text leaves the sink untouched. The drawing is in
 * module units through the view box; only the width and height carry pixels or millimetres.
 */
#include "svg_image.h"

#include <cstdio>
#include <string>

#include "bitmap_layout.h"
#include "image_sink.h"
#include "svg_run_path.h"

namespace {

// The image's side: pixels, or millimetres to three places for a resolution.
std::string SideLength(std::int32_t pixels, std::int32_t dpi) {
    if (dpi == 0) {
        return std::to_string(pixels);
    }
    // Adding half of dpi rounds to the nearest micrometre: 290 pixels at 300 dpi give 7366150 /
    // 300 = 24553, written "24.553mm".
    const long long micrometres = (pixels * 25400LL + dpi / 2) / dpi;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lldmm", micrometres / 1000, micrometres % 1000);
    return text;
}

}  // namespace

bool WriteSvgImage(const ModuleMatrix& modules, std::int32_t symbolSize, const ImageLayout& layout,
                   ImageSink& sink) {
    if (!LayoutInRange(symbolSize, layout)) {
        return false;
    }
    const std::int32_t side = symbolSize + 2 * layout.margin;
    const std::string units = std::to_string(side);
    const std::string length = SideLength(side * layout.moduleSize, layout.dpi);
    std::string svg;
    try {
        svg.reserve(64 * 1024);
        svg =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
            length + "\" height=\"" + length + "\" viewBox=\"0 0 " + units + ' ' + units +
            "\" shape-rendering=\"crispEdges\">\n"
            "<rect width=\"" +
            units + "\" height=\"" + units + "\" fill=\"#fff\"/>\n<path stroke=\"#000\" d=\"";
        // The matrix is indexed by column first, then row.
        AppendRunPath(svg, symbolSize, layout.margin, layout.margin,
                      [&](std::int32_t x, std::int32_t y) { return modules[x][y] != 0; });
        svg += "\"/>\n</svg>\n";
    } catch (...) {
        return false;  // no memory for the text
    }
    return sink.Write(svg.data(), svg.size()) && sink.Finish();
}
