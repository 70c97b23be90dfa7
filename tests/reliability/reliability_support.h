// Helpers of the reliability tests: running vantrel-cli as a child process
// (with a preloaded fault library, a kill timer, or many at once) and reading
// its symbols with readers that share no code with it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ZXing/ReadBarcode.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bmp_test_reader.h"
#include "file_test_support.h"
#include "lzh_readback.h"

extern char** environ;

// Starts vantrel-cli with `args`, its output to /dev/null, and `extraEnv`
// ("NAME=value") added to the environment. Returns the child's pid, or -1.
inline pid_t StartCli(const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        envText.emplace_back(*e);
    }
    envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> env;
    for (auto& e : envText) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);

    std::vector<std::string> argText{VANTREL_CLI_PATH};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argText) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, VANTREL_CLI_PATH, &actions, nullptr, argv.data(), env.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit code, or 128 + the signal that ended the child, or -1.
inline int WaitFor(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

inline int RunCliWith(const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnv = {}) {
    return WaitFor(StartCli(args, extraEnv));
}

// The bytes of the QR Code in a written BMP, read from the file's own bits
// (bottom-up rows, a 0 bit black) and decoded with zxing-cpp; none when the
// file is no square 1-bit BMP or holds no readable symbol.
inline std::optional<std::vector<std::uint8_t>> DecodeBmpSymbol(const std::string& path) {
    const StoredPixels stored(ReadBytes(path));
    if (stored.side <= 0 ||
        stored.bytes.size() < 62 + static_cast<std::size_t>(stored.rowBytes) * stored.side) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(stored.side) * stored.side);
    for (int y = 0; y < stored.side; ++y) {
        for (int x = 0; x < stored.side; ++x) {
            grey[static_cast<std::size_t>(y) * stored.side + x] = stored.Black(x, y) ? 0 : 255;
        }
    }
    const ZXing::ImageView view(grey.data(), stored.side, stored.side, ZXing::ImageFormat::Lum);
    // A drawn symbol is a pure barcode; the general detector misses a few large
    // symbols at some scales, so it is only the second try.
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode).setIsPure(true);
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        result = ZXing::ReadBarcode(view, hints.setIsPure(false).setTryHarder(true));
    }
    if (!result.isValid()) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(result.bytes().begin(), result.bytes().end());
}

// What a written symbol holds, unpacked with libarchive when it is an LZH
// archive: the bytes the user's file must have.
inline std::optional<std::vector<std::uint8_t>> DecodeBmpContent(const std::string& path,
                                                                 bool packed) {
    auto bytes = DecodeBmpSymbol(path);
    if (!bytes || !packed) {
        return bytes;
    }
    const LzhMemberRead member = ReadOneMemberArchive(*bytes);
    if (!member.ok) {
        return std::nullopt;
    }
    return member.data;
}

// The names in a folder, hidden ones included.
inline std::set<std::string> EntriesOf(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Size, time and content: what "untouched" means for a user's file.
struct FileFacts {
    bool exists = false;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    std::vector<std::uint8_t> content;
    bool operator==(const FileFacts&) const = default;
};

inline FileFacts FactsOf(const std::string& path) {
    FileFacts facts;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return facts;
    }
    facts.exists = true;
    facts.size = info.st_size;
    facts.modifiedNs = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    facts.content = ReadBytes(path);
    return facts;
}

// Reproducible bytes: text-like when `text`, otherwise uniformly random.
inline std::vector<std::uint8_t> SeededContent(std::size_t size, std::uint32_t seed, bool text) {
    std::uint32_t state = seed * 2654435761u + 1;
    std::vector<std::uint8_t> bytes(size);
    static const char words[] = "the quick brown fox jumps over a lazy dog ";
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = text ? static_cast<std::uint8_t>(words[(state >> 24) % (sizeof words - 1)])
                        : static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}
