#include "png_image.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include "bitmap_layout.h"
#include "image_sink.h"
#include "png_callbacks.h"

namespace {

// How deflate is set for a module size, chosen by measuring version 40 symbols of random bytes
// at every level, strategy and window (bench.sh has the comparison with other encoders): each
// module's repeated pixel rows go out as zeros against the row above (the Up filter). Where a
// byte holds whole modules (even sizes) the bytes of a row come in runs, which run-length
// matching (Z_RLE) codes smaller than any level and faster than the fastest; at 3 pixels per
// module bytes cut modules, and only level 9's long search comes down to the size other
// encoders write, for half a millisecond more; otherwise the fastest level does.
struct DeflateChoice {
    int level;
    int strategy;
    int windowBits;
};

constexpr DeflateChoice DeflateChoiceFor(std::int32_t moduleSize) {
    if (moduleSize % 2 == 0) {
        return {1, Z_RLE, 15};
    }
    if (moduleSize == 3) {
        return {9, Z_DEFAULT_STRATEGY, 14};
    }
    return {1, Z_DEFAULT_STRATEGY, 15};
}

// libpng reports failures by a long jump back into the frame that called
// setjmp; that frame (WriteImage) therefore holds no object with a destructor,
// and everything it changes after setjmp is passed in.

void WriteBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* sink = static_cast<ImageSink*>(png_get_io_ptr(png));
    if (!sink->Write(data, size)) {
        png_error(png, "write failed");
    }
}

bool WriteImage(png_structp png, png_infop info, const ModuleMatrix& modules,
                std::int32_t symbolSize, const ImageLayout& layout, const BitmapGeometry& geometry,
                ImageSink& sink, std::uint8_t* row) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, &sink, WriteBytes, png_callbacks::FlushNothing);
    const auto side = static_cast<png_uint_32>(geometry.pixelSide);
    png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.dpi != 0) {
        const auto perMetre = static_cast<png_uint_32>(PixelsPerMetre(layout.dpi));
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    const DeflateChoice deflate = DeflateChoiceFor(layout.moduleSize);
    png_set_compression_level(png, deflate.level);
    png_set_compression_strategy(png, deflate.strategy);
    png_set_compression_window_bits(png, deflate.windowBits);
    // Up must be allowed from the first row for libpng to keep the previous row; each row then
    // takes exactly one filter.
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   layout.moduleSize > 1 ? PNG_FILTER_NONE | PNG_FILTER_UP : PNG_FILTER_NONE);
    png_write_info(png, info);
    // A BMP row and a 1-bit greyscale PNG row hold the same bits: white 1,
    // black 0, the leftmost pixel in the top bit.
    for (std::int32_t imageRow = 0; imageRow < geometry.imageModules; ++imageRow) {
        BuildPixelRow(modules, symbolSize, layout.moduleSize, geometry, imageRow, row);
        for (std::int32_t repeat = 0; repeat < layout.moduleSize; ++repeat) {
            if (imageRow > 0 || repeat > 0) {
                // A module's first pixel row as it is, the others as zeros against the row above.
                png_set_filter(png, PNG_FILTER_TYPE_BASE,
                               repeat == 0 ? PNG_FILTER_NONE : PNG_FILTER_UP);
            }
            png_write_row(png, row);
        }
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool WritePngImage(const ModuleMatrix& modules, std::int32_t symbolSize, const ImageLayout& layout,
                   ImageSink& sink) {
    if (!LayoutInRange(symbolSize, layout)) {
        return false;
    }
    const BitmapGeometry geometry = GeometryFor(symbolSize, layout.moduleSize, layout.margin);
    ChunkedSink output(sink, 0);
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, nullptr, png_callbacks::JumpBack, png_callbacks::IgnoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::uint8_t row[maxRowBytes];
    const bool written = output.Ready() && info != nullptr &&
                         WriteImage(png, info, modules, symbolSize, layout, geometry, output, row);
    png_destroy_write_struct(&png, &info);
    return written && output.Finish();
}
