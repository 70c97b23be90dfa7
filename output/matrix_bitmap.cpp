#include "matrix_bitmap.h"

#include <cstring>

#include "atomic_file_writer.h"
#include "bitmap_layout.h"

namespace {

// Collects the file's bytes so the disk sees a few large writes instead of
// one per pixel row (version 40 at module size 20 has 3,700 rows).
class ChunkedOutput {
  public:
    explicit ChunkedOutput(AtomicFileWriter& writer) : writer(writer) {}

    bool Put(const std::uint8_t* data, std::size_t size) {
        if (used + size > sizeof buffer && !Flush()) {
            return false;
        }
        std::memcpy(buffer + used, data, size);
        used += size;
        return true;
    }

    bool Flush() {
        const bool ok = writer.Write(buffer, used);
        used = 0;
        return ok;
    }

  private:
    AtomicFileWriter& writer;
    std::size_t used = 0;
    std::uint8_t buffer[64 * 1024];
};

}  // namespace

bool WriteMatrixBitmap(const ModuleMatrix& modules, std::int32_t symbolSize,
                       std::int32_t moduleSize, const char* path, FileOps& fileOps) {
    if (symbolSize < 21 || symbolSize > maxSymbolSize || moduleSize < minModuleSize ||
        moduleSize > maxModuleSize) {
        return false;
    }
    const BitmapGeometry geometry = GeometryFor(symbolSize, moduleSize);

    AtomicFileWriter writer(fileOps);
    if (!writer.Begin(path)) {
        return false;
    }
    ChunkedOutput output(writer);

    std::uint8_t header[bitmapHeaderBytes];
    WriteBitmapHeader(geometry, header);
    if (!output.Put(header, sizeof header)) {
        return false;
    }

    // The rows are stored bottom-up; each image row is built once and
    // repeated for the moduleSize pixel rows it covers.
    std::uint8_t row[maxRowBytes];
    const auto rowBytes = static_cast<std::size_t>(geometry.rowBytes);
    for (std::int32_t imageRow = geometry.imageModules - 1; imageRow >= 0; --imageRow) {
        BuildPixelRow(modules, symbolSize, moduleSize, geometry, imageRow, row);
        for (std::int32_t repeat = 0; repeat < moduleSize; ++repeat) {
            if (!output.Put(row, rowBytes)) {
                return false;
            }
        }
    }
    return output.Flush() && writer.Commit();
}
