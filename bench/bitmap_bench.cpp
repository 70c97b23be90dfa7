// WriteSymbolBitmap for a version-40 symbol (encoding included) against the least a program can
// do to replace a file durably with the same bytes: write them to a new file in the same folder,
// fsync it and rename it over the target.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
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

bool WriteFsyncRename(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced && std::rename(temporary.c_str(), path.c_str()) == 0;
}

GenerateSettings SettingsFor(const EncodeWorkload& workload, int moduleSize,
                             const std::string& path) {
    GenerateSettings settings;
    settings.level = workload.level;
    settings.version = 40;
    settings.moduleSize = moduleSize;
    settings.inputData = const_cast<std::uint8_t*>(workload.data.data());
    settings.inputLength = static_cast<std::uint32_t>(workload.data.size());
    settings.outputPath = path;
    return settings;
}

// The bytes WriteSymbolBitmap writes for this symbol, so that the peer writes the same file.
std::vector<std::uint8_t> BitmapBytes(const EncodeWorkload& workload, int moduleSize) {
    const std::string path = BenchFolder() + "/reference.bmp";
    GenerateSettings settings = SettingsFor(workload, moduleSize, path);
    if (WriteSymbolBitmap(settings) != GenerateStatus::Ok) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
                                GenerateSettings settings =
                                    SettingsFor(w3, moduleSize, BenchFolder() + "/symbol.bmp");
                                for (auto _ : state) {
                                    settings.version = 40;
                                    if (WriteSymbolBitmap(settings) != GenerateStatus::Ok) {
                                        state.SkipWithError("WriteSymbolBitmap failed");
                                        break;
                                    }
                                }
                            });
        RegisterMeasurement(row, what, "write() + fsync() + rename()", false,
                            [&w3, moduleSize](benchmark::State& state) {
                                const std::vector<std::uint8_t> bytes = BitmapBytes(w3, moduleSize);
                                const std::string path = BenchFolder() + "/plain.bmp";
                                for (auto _ : state) {
                                    if (bytes.empty() || !WriteFsyncRename(path, bytes)) {
                                        state.SkipWithError("write failed");
                                        break;
                                    }
                                }
                            });
    }
}
