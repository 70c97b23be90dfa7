// The archiver against zlib's deflate at level 9 on five 3 KB samples (three licence texts and two
// C headers that every Debian system has): in memory, the -lh5- stream against compress2, and
// from file to file, the module as the generate command calls it (loaded at run time, one Unlha
// call per sample with the generate command's command line) against reading, deflating and
// writing the same files. Each iteration packs all five; the size is the five results' total.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "lh5_encoder.h"
#include "workloads.h"

namespace {

using UnlhaFunction = int (*)(void*, const char*, char*, unsigned long);

// Besides cutting the samples, this sizes the buffers on the zlib side, so no sample may be
// longer.
constexpr std::size_t sampleBytes = 3072;

struct Sample {
    std::string path;  // the copy in the benchmark's folder
    std::vector<std::uint8_t> bytes;
};

// The first 3 KB of each source, copied into the benchmark's folder.
const std::vector<Sample>& Samples() {
    // Built on the first call and kept for the life of the process, so later calls cost no file
    // access and references into the vector stay valid.
    static const std::vector<Sample> samples = [] {
        const struct {
            const char* name;
            const char* source;
        } sources[] = {
            {"gpl-3.txt", "/usr/share/common-licenses/GPL-3"},
            {"apache-2.0.txt", "/usr/share/common-licenses/Apache-2.0"},
            {"artistic.txt", "/usr/share/common-licenses/Artistic"},
            {"stdio.h", "/usr/include/stdio.h"},
            {"stdlib.h", "/usr/include/stdlib.h"},
        };
        std::vector<Sample> made;
        for (const auto& source : sources) {
            std::ifstream in(source.source, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            // A source shorter than 3072 bytes keeps its own length, and one that cannot be opened
            // becomes an empty sample.
            bytes.resize(std::min(bytes.size(), sampleBytes));
            const std::string path = BenchFolder() + "/" + source.name;
            // The stream is a temporary: it is flushed and closed at the end of this statement, so
            // the copy is complete before a measurement opens it by path.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            made.push_back({path, std::move(bytes)});
        }
        return made;
    }();
    return samples;
}

// Sums the real lengths, since a short source makes the total less than 5 × 3072 = 15360.
std::size_t TotalInputBytes() {
    std::size_t total = 0;
    for (const Sample& sample : Samples()) {
        total += sample.bytes.size();
    }
    return total;
}

long FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

UnlhaFunction LoadUnlha() {
    // RTLD_NOW resolves the module's symbols here, so no lazy binding of its functions falls into
    // the first timed call.
    void* module = dlopen(VANTREL_ARCHIVER_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return nullptr;
    }
    UnlhaFunction unlha = nullptr;
    void* address = dlsym(module, "Unlha");
    // Copies the address bytewise because C++ does not guarantee a cast from an object pointer to
    // a function pointer. A missing symbol yields null, which the caller handles just like a
    // module that failed to load.
    std::memcpy(&unlha, &address, sizeof unlha);
    return unlha;  // stays loaded for the life of the process
}

class CountingSink : public ByteSink {
  public:
    bool Write(const std::uint8_t*, std::size_t size) override {
        bytes += size;
        return true;
    }
    std::size_t bytes = 0;
};

// The -lh5- stream of one sample, as the archive writer makes it, with the bytes dropped.
std::size_t Lh5StreamBytes(const std::vector<std::uint8_t>& input) {
    CountingSink sink;
    Lh5Encoder encoder(sink);
    encoder.Write(input.data(), input.size());
    return encoder.Finish() ? sink.bytes : 0;
}

// Returns the compressed length, or -1 on failure. `packed` keeps its size, so one buffer can
// serve many inputs; only the returned number of bytes at its front is valid.
long Compress2(const std::vector<std::uint8_t>& input, std::vector<Bytef>& packed) {
    // Goes in as the buffer's capacity and comes out as the length used; with too little capacity
    // compress2 fails instead of overrunning.
    uLongf packedSize = static_cast<uLongf>(packed.size());
    return compress2(packed.data(), &packedSize, input.data(), static_cast<uLong>(input.size()),
                     9) == Z_OK
               ? static_cast<long>(packedSize)
               : -1;
}

// Reads the input, deflates it at level 9 and writes the result: the same file-to-file path.
long DeflateFile(const std::string& input, const std::string& output) {
    // Has room for the largest sample and one byte more, so a single read can take in the whole
    // file.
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
    // Compress2 takes the input length from the vector, so the unused tail must go first;
    // otherwise its zeros would be compressed too.
    in.resize(static_cast<std::size_t>(got));
    // compressBound gives the worst case for this length, so even incompressible input fits.
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(got)));
    const long packedSize = Compress2(in, packed);
    if (packedSize < 0) {
        return -1;
    }
    // All samples go to the same output path; O_TRUNC keeps the tail of a longer earlier result
    // from surviving behind a shorter one.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        return -1;
    }
    // A short write counts as failure. The outcome is stored rather than returned at once so that
    // the descriptor is closed either way.
    const bool written = write(out, packed.data(), static_cast<std::size_t>(packedSize)) ==
                         static_cast<ssize_t>(packedSize);
    close(out);
    return written ? packedSize : -1;
}

}  // namespace

// Registers two pairs of rows, LZH1 in memory and LZH2 through files. Building the label already
// calls Samples(), so the sample files are created here, before any timed loop starts.
void RegisterArchiver() {
    const std::string inputs = std::to_string(Samples().size()) + " × 3 KB text and C source (" +
                               std::to_string(TotalInputBytes()) + " B)";

    RegisterMeasurement("LZH1", inputs + ", in memory", "archiver (-lh5- stream)", true,
                        [](benchmark::State& state) {
                            std::size_t total = 0;
                            bool failed = false;
                            for (auto _ : state) {
                                // Starts again in each iteration, so the counter shows the size of
                                // one pass over the samples, however many iterations the library
                                // chooses.
                                total = 0;
                                for (const Sample& sample : Samples()) {
                                    const std::size_t bytes = Lh5StreamBytes(sample.bytes);
                                    // Once set, the flag stays set: a failure in any iteration is
                                    // reported after the loop, even if later passes succeed.
                                    failed = failed || bytes == 0;
                                    total += bytes;
                                }
                            }
                            if (failed) {
                                state.SkipWithError("the archiver failed");  // no size to show
                            }
                            state.counters["bytes"] = static_cast<double>(total);
                        });
    RegisterMeasurement("LZH1", inputs + ", in memory", "zlib compress2 -9", false,
                        [](benchmark::State& state) {
                            // Allocated once outside the timing. The bound grows with the input
                            // length, so a buffer for 3072 bytes also suffices for shorter
                            // samples.
                            std::vector<Bytef> packed(compressBound(sampleBytes));
                            long total = 0;
                            bool failed = false;
                            for (auto _ : state) {
                                total = 0;
                                for (const Sample& sample : Samples()) {
                                    const long bytes = Compress2(sample.bytes, packed);
                                    failed = failed || bytes < 0;
                                    total += bytes;
                                }
                            }
                            if (failed) {
                                state.SkipWithError("compress2 failed");  // no size to show
                            }
                            state.counters["bytes"] = static_cast<double>(total);
                        });

    RegisterMeasurement(
        "LZH2", inputs + ", file to file", "archiver module (Unlha)", true,
        [](benchmark::State& state) {
            // Loading happens before the loop, so the timing covers the calls but not dlopen and
            // dlsym.
            const UnlhaFunction unlha = LoadUnlha();
            if (unlha == nullptr) {
                state.SkipWithError("archiver module not found");
                return;
            }
            const std::string archive = BenchFolder() + "/packed.lzh";
            std::vector<std::string> commandLines;
            for (const Sample& sample : Samples()) {
                // The quotes are part of the module's syntax, so neither path may contain one.
                // Building the strings here keeps their allocation out of the timing.
                commandLines.push_back("a -a1 -ji0 \"" + archive + "\" \"" + sample.path + "\"");
            }
            char output[128];
            const auto pack = [&](const std::string& commandLine) {
                // All samples share one archive name, so without this the second call would find
                // the first one's archive and be refused. The result is ignored because on the
                // first call there may be nothing to remove. The removal is part of the timed
                // work.
                unlink(archive.c_str());  // the archiver never adds to an archive
                return unlha(nullptr, commandLine.c_str(), output, sizeof output) == 0;
            };
            for (auto _ : state) {
                for (const std::string& commandLine : commandLines) {
                    if (!pack(commandLine)) {
                        // The benchmark library lets a timed loop be left early only after an
                        // error has been set, so this must come before the return.
                        state.SkipWithError("Unlha failed");
                        return;
                    }
                }
            }
            // The sizes once more outside the timing, which covers only what deflate's side does.
            long total = 0;
            for (const std::string& commandLine : commandLines) {
                // Each size is read right after its own pack, because the next one removes the
                // archive. A failed pack adds 0.
                total += pack(commandLine) ? FileSize(archive) : 0;
            }
            state.counters["bytes"] = static_cast<double>(total);
        });
    RegisterMeasurement("LZH2", inputs + ", file to file", "zlib deflate -9", false,
                        [](benchmark::State& state) {
                            const std::string output = BenchFolder() + "/packed.z";
                            long total = 0;
                            for (auto _ : state) {
                                // Unlike the module's row, the total can be taken inside the loop,
                                // since DeflateFile already returns the size and no extra stat is
                                // timed.
                                total = 0;
                                for (const Sample& sample : Samples()) {
                                    const long size = DeflateFile(sample.path, output);
                                    if (size < 0) {
                                        state.SkipWithError("deflate failed");
                                        return;
                                    }
                                    total += size;
                                }
                            }
                            state.counters["bytes"] = static_cast<double>(total);
                        });
}
