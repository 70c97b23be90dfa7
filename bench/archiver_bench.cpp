// The archiver module as the generate command calls it (loaded at run time, one Unlha call with
// the generate command's command line) against zlib's deflate at level 9 on the same path from
// file to file, on a 3 KB text and a 3 KB source file. Time and size of the result.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "workloads.h"

namespace {

using UnlhaFunction = int (*)(void*, const char*, char*, unsigned long);

constexpr std::size_t sampleBytes = 3072;

// The first 3 KB of `path`; an English licence text and a C header of the system serve as
// the text and the source file.
std::vector<char> Sample(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(std::min(bytes.size(), sampleBytes));
    return bytes;
}

std::string WriteSample(const std::string& name, const std::vector<char>& bytes) {
    const std::string path = BenchFolder() + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

long FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

UnlhaFunction LoadUnlha() {
    void* module = dlopen(VANTREL_ARCHIVER_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return nullptr;
    }
    UnlhaFunction unlha = nullptr;
    void* address = dlsym(module, "Unlha");
    std::memcpy(&unlha, &address, sizeof unlha);
    return unlha;  // stays loaded for the life of the process
}

// Reads the input, deflates it at level 9 and writes the result: the same file-to-file path.
long DeflateFile(const std::string& input, const std::string& output) {
    std::vector<Bytef> in(sampleBytes + 1);
    const int fd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    const ssize_t got = read(fd, in.data(), in.size());
    close(fd);
    if (got < 0) {
        return -1;
    }
    uLongf packedSize = compressBound(static_cast<uLong>(got));
    std::vector<Bytef> packed(packedSize);
    if (compress2(packed.data(), &packedSize, in.data(), static_cast<uLong>(got), 9) != Z_OK) {
        return -1;
    }
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        return -1;
    }
    const bool written = write(out, packed.data(), packedSize) == static_cast<ssize_t>(packedSize);
    close(out);
    return written ? static_cast<long>(packedSize) : -1;
}

}  // namespace

void RegisterArchiver() {
    const struct {
        const char* row;
        const char* what;
        const char* file;
        const char* source;
    } samples[] = {
        {"LZH1", "3 KB text", "licence.txt", "/usr/share/common-licenses/GPL-3"},
        {"LZH2", "3 KB C source", "stdio.h", "/usr/include/stdio.h"},
    };
    for (const auto& s : samples) {
        const std::string input = WriteSample(s.file, Sample(s.source));
        const std::string what =
            std::string(s.what) + " (" + std::to_string(FileSize(input)) + " B)";
        RegisterMeasurement(
            s.row, what, "archiver module (Unlha)", true, [input](benchmark::State& state) {
                const UnlhaFunction unlha = LoadUnlha();
                if (unlha == nullptr) {
                    state.SkipWithError("archiver module not found");
                    return;
                }
                const std::string archive = BenchFolder() + "/packed.lzh";
                const std::string commandLine = "a -a1 -ji0 \"" + archive + "\" \"" + input + "\"";
                char output[128];
                for (auto _ : state) {
                    unlink(archive.c_str());  // the archiver never adds to an archive
                    if (unlha(nullptr, commandLine.c_str(), output, sizeof output) != 0) {
                        state.SkipWithError("Unlha failed");
                        break;
                    }
                }
                state.counters["bytes"] = static_cast<double>(FileSize(archive));
            });
        RegisterMeasurement(s.row, what, "zlib deflate -9", false,
                            [input](benchmark::State& state) {
                                const std::string output = BenchFolder() + "/packed.z";
                                long size = 0;
                                for (auto _ : state) {
                                    size = DeflateFile(input, output);
                                    if (size < 0) {
                                        state.SkipWithError("deflate failed");
                                        break;
                                    }
                                }
                                state.counters["bytes"] = static_cast<double>(size);
                            });
    }
}
