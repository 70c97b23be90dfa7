#include "matrix_bitmap.h"

#include <algorithm>
#include <cerrno>

#include "bitmap_layout.h"
#include "image_sink.h"

bool WriteMatrixBitmap(const ModuleMatrix& modules, std::int32_t symbolSize,
                       std::int32_t moduleSize, const char* path, FileOps& fileOps,
                       FailureCause* cause) {
    ImageLayout layout;
    layout.moduleSize = moduleSize;
    if (!LayoutInRange(symbolSize, layout)) {
        if (cause != nullptr) {
            cause->Record(path != nullptr ? path : "", EINVAL);
        }
        return false;
    }
    AtomicFileSink file(fileOps);
    if (file.Begin(path) && WriteMatrixBitmap(modules, symbolSize, layout, file)) {
        return true;
    }
    file.ReportFailure(path, cause);
    return false;
}

bool WriteMatrixBitmap(const ModuleMatrix& modules, std::int32_t symbolSize,
                       const ImageLayout& layout, ImageSink& sink) {
    if (!LayoutInRange(symbolSize, layout)) {
        return false;
    }
    BitmapGeometry geometry = GeometryFor(symbolSize, layout.moduleSize, layout.margin);
    if (layout.dpi != 0) {
        geometry.pixelsPerMetre = PixelsPerMetre(layout.dpi);
    }
    // Version 40 at module size 20 has 3,700 rows of 464 bytes: they reach
    // the file in writes of 64 KiB. Larger ones save little (a few per cent
    // of the time at 1.7 MB), while every byte of the buffer adds to the
    // memory the program takes.
    constexpr std::size_t largestWrite = 64 * 1024;
    ChunkedSink output(sink, std::min(static_cast<std::size_t>(geometry.fileBytes), largestWrite));
    if (!output.Ready()) {
        return false;
    }

    std::uint8_t header[bitmapHeaderBytes];
    WriteBitmapHeader(geometry, header);
    if (!output.Write(header, sizeof header)) {
        return false;
    }

    // The rows are stored bottom-up; each image row is built once and
    // repeated for the moduleSize pixel rows it covers.
    std::uint8_t row[maxRowBytes];
    const auto rowBytes = static_cast<std::size_t>(geometry.rowBytes);
    for (std::int32_t imageRow = geometry.imageModules - 1; imageRow >= 0; --imageRow) {
        BuildPixelRow(modules, symbolSize, layout.moduleSize, geometry, imageRow, row);
        for (std::int32_t repeat = 0; repeat < layout.moduleSize; ++repeat) {
            if (!output.Write(row, rowBytes)) {
                return false;
            }
        }
    }
    return output.Finish();
}
