// WriteSymbolBitmap for a version-40 symbol against writing the same number of bytes with one
// plain write(), both into the same folder. The durable write (with fsync) is shown beside it,
// because the image output makes its file durable before it replaces the target.
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "symbol_bitmap.h"
#include "workloads.h"

namespace {

// The file size for `symbolSize` modules at `moduleSize` pixels each: 62 header bytes, then
// rows padded to whole 32-bit words.
int BitmapFileBytes(int symbolSize, int moduleSize) {
    const int side = (symbolSize + 8) * moduleSize;
    const int rowBytes = (side + 31) / 32 * 4;
    return 62 + rowBytes * side;
}

bool PlainWrite(const std::string& path, const std::vector<std::uint8_t>& bytes, bool durable) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    const bool synced = !durable || fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

}  // namespace

void RegisterBitmapWriter() {
    const EncodeWorkload& w3 = EncodeWorkloads()[2];
    for (const int moduleSize : {2, 20}) {
        const std::string row = "BMP" + std::to_string(moduleSize);
        const std::string what = "v40 at module size " + std::to_string(moduleSize) + ", " +
                                 std::to_string(BitmapFileBytes(177, moduleSize)) + " B";
        RegisterMeasurement(row, what, "WriteSymbolBitmap", true,
                            [&w3, moduleSize](benchmark::State& state) {
                                GenerateSettings settings;
                                settings.level = w3.level;
                                settings.moduleSize = moduleSize;
                                settings.inputData = const_cast<std::uint8_t*>(w3.data.data());
                                settings.inputLength = static_cast<std::uint32_t>(w3.data.size());
                                settings.outputPath = BenchFolder() + "/symbol.bmp";
                                for (auto _ : state) {
                                    settings.version = 40;
                                    if (WriteSymbolBitmap(settings) != Ok) {
                                        state.SkipWithError("WriteSymbolBitmap failed");
                                        break;
                                    }
                                }
                            });
        for (const bool durable : {false, true}) {
            RegisterMeasurement(row, what, durable ? "write() + fsync()" : "plain write()", false,
                                [moduleSize, durable](benchmark::State& state) {
                                    const std::vector<std::uint8_t> bytes(
                                        static_cast<std::size_t>(BitmapFileBytes(177, moduleSize)),
                                        0xFF);
                                    const std::string path = BenchFolder() + "/plain.bmp";
                                    for (auto _ : state) {
                                        if (!PlainWrite(path, bytes, durable)) {
                                            state.SkipWithError("write failed");
                                            break;
                                        }
                                    }
                                });
        }
    }
}
