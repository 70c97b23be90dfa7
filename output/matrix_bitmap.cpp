#include "matrix_bitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "atomic_file_writer.h"
#include "bitmap_layout.h"

namespace {

// The file system does much of its work once per write call, so the file's
// bytes are collected and given to it in one or two large writes: version 40
// at module size 20 has 3,700 rows of 464 bytes.
constexpr std::size_t largestChunk = 1024 * 1024;

class ChunkedOutput {
  public:
    ChunkedOutput(AtomicFileWriter& writer, std::size_t fileBytes)
        : writer(writer),
          capacity(std::min(fileBytes, largestChunk)),
          buffer(new (std::nothrow) std::uint8_t[capacity]) {}

    bool ready() const { return buffer != nullptr; }

    bool Put(const std::uint8_t* data, std::size_t size) {
        if (used + size > capacity && !Flush()) {
            return false;
        }
        std::memcpy(buffer.get() + used, data, size);
        used += size;
        return true;
    }

    bool Flush() {
        const bool ok = writer.Write(buffer.get(), used);
        used = 0;
        return ok;
    }

  private:
    AtomicFileWriter& writer;
    std::size_t capacity;
    std::size_t used = 0;
    std::unique_ptr<std::uint8_t[]> buffer;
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
    ChunkedOutput output(writer, static_cast<std::size_t>(geometry.fileBytes));
    if (!output.ready() || !writer.Begin(path)) {
        return false;
    }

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
