#include "png_image.h"

#include <png.h>

#include <csetjmp>

#include "bitmap_layout.h"
#include "image_sink.h"
#include "png_callbacks.h"

namespace {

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
    // A symbol's rows repeat whole, which deflate's fastest level finds as
    // well as any: at version 40 it makes the file 8% larger than level 6
    // and the whole run half as long. Row filters only lengthen 1-bit rows.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // A BMP row and a 1-bit greyscale PNG row hold the same bits: white 1,
    // black 0, the leftmost pixel in the top bit.
    for (std::int32_t imageRow = 0; imageRow < geometry.imageModules; ++imageRow) {
        BuildPixelRow(modules, symbolSize, layout.moduleSize, geometry, imageRow, row);
        for (std::int32_t repeat = 0; repeat < layout.moduleSize; ++repeat) {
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
    const bool written = output.ready() && info != nullptr &&
                         WriteImage(png, info, modules, symbolSize, layout, geometry, output, row);
    png_destroy_write_struct(&png, &info);
    return written && output.Finish();
}
