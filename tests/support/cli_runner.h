// Running the built vantrel-cli as a child process, and reading its symbols
// with readers that share no code with it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ZXing/ReadBarcode.h>

#include <locale.h>
#include <string.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bmp_test_reader.h"
#include "file_test_support.h"

struct CliRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

struct CliLimits {
    rlim_t fileSize = RLIM_INFINITY;      // RLIMIT_FSIZE: writes beyond it fail with EFBIG
    rlim_t addressSpace = RLIM_INFINITY;  // RLIMIT_AS: what the process may allocate
    // What else the child starts with: the descriptors it gets as its standard
    // input (-1: /dev/null) and output (-1: a file kept in CliRun::out), and
    // the folder it runs in (empty: the test's own).
    int standardInput = -1;
    int standardOutput = -1;
    std::string currentFolder;
    // The locale the child runs under (LC_ALL, with LANGUAGE unset): Japanese,
    // whose texts are the ones the program has always shown and most tests
    // check; empty keeps the test's own environment.
    std::string locale = "ja_JP.UTF-8";
};

inline CliRun RunCli(const std::vector<std::string>& args, const TempFolder& scratch,
                     const CliLimits& limits = {}, const std::string& program = VANTREL_CLI_PATH) {
    const std::string outPath = scratch / ".stdout";
    const std::string errPath = scratch / ".stderr";
    const pid_t child = fork();
    if (child == 0) {
        const int out = limits.standardOutput >= 0
                            ? limits.standardOutput
                            : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in =
            limits.standardInput >= 0 ? limits.standardInput : open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        const rlimit fileSize{limits.fileSize, limits.fileSize};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        const rlimit addressSpace{limits.addressSpace, limits.addressSpace};
        setrlimit(RLIMIT_AS, &addressSpace);
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of killing
        if (!limits.locale.empty()) {
            setenv("LC_ALL", limits.locale.c_str(), 1);
            unsetenv("LANGUAGE");
        }
        if (!limits.currentFolder.empty() && chdir(limits.currentFolder.c_str()) != 0) {
            _exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    CliRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    const std::vector<std::uint8_t> out = ReadBytes(outPath);
    const std::vector<std::uint8_t> err = ReadBytes(errPath);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

// The system's reason for `error` as the program gives it under the locale
// the tests run it in (CliLimits::locale): the reasons follow the locale.
inline std::string SystemReason(int error, const char* localeName = "ja_JP.UTF-8") {
    const locale_t locale = newlocale(LC_ALL_MASK, localeName, static_cast<locale_t>(nullptr));
    std::string text =
        locale != static_cast<locale_t>(nullptr) ? strerror_l(error, locale) : strerror(error);
    if (locale != static_cast<locale_t>(nullptr)) {
        freelocale(locale);
    }
    return text;
}

// A copy of the program in another folder finds its catalogs as the program
// does, in locale/ beside it: links them there.
inline void LinkCatalogsBeside(const std::string& programFolder) {
    const std::filesystem::path built = std::filesystem::path(VANTREL_CLI_PATH).parent_path();
    std::error_code ignored;
    std::filesystem::create_directory_symlink(
        built / "locale", std::filesystem::path(programFolder) / "locale", ignored);
}

// A pipe whose far end a child process fills with `bytes` and then closes, as
// a program before `|` would. Pass ReadEnd() as CliLimits::standardInput.
class FedPipe {
  public:
    explicit FedPipe(const std::vector<std::uint8_t>& bytes) {
        int ends[2];
        if (pipe(ends) != 0) {
            return;
        }
        feeder = fork();
        if (feeder == 0) {
            close(ends[0]);
            signal(SIGPIPE, SIG_IGN);  // a reader that stops early ends the feeding
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t put = write(ends[1], bytes.data() + done, bytes.size() - done);
                if (put <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(put);
            }
            _exit(0);
        }
        close(ends[1]);
        reader = ends[0];
    }
    ~FedPipe() {
        if (reader >= 0) {
            close(reader);
        }
        if (feeder > 0) {
            waitpid(feeder, nullptr, 0);
        }
    }
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;
    int ReadEnd() const { return reader; }

  private:
    int reader = -1;
    pid_t feeder = -1;
};

// Runs the program with `bytes` arriving on its standard input through a pipe.
inline CliRun RunCliPiped(const std::vector<std::string>& args, const TempFolder& scratch,
                          const std::vector<std::uint8_t>& bytes, CliLimits limits = {}) {
    FedPipe input(bytes);
    limits.standardInput = input.ReadEnd();
    return RunCli(args, scratch, limits);
}

// zxing-cpp on the pixels as ImageMagick reads the BMP. Empty when no symbol
// is found; `found` tells an empty result from a failed read.
inline std::vector<std::uint8_t> DecodeWithZxing(const std::string& bmpPath,
                                                 const TempFolder& scratch, bool& found) {
    const MagickImage image = ReadWithImageMagick(bmpPath, scratch / ".zxing.pgm");
    std::remove((scratch / ".zxing.pgm").c_str());
    found = false;
    if (image.grey.empty()) {
        return {};
    }
    const ZXing::ImageView view(image.grey.data(), image.width, image.height,
                                ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        hints.setIsPure(true);
        result = ZXing::ReadBarcode(view, hints);
    }
    found = result.isValid();
    return found ? std::vector<std::uint8_t>(result.bytes().begin(), result.bytes().end())
                 : std::vector<std::uint8_t>{};
}

// zbarimg, binary-safe, on a PNG enlarged by ImageMagick (zbar cannot read
// one-pixel modules). Returns its exit code; the bytes in `decoded`.
inline int DecodeWithZbar(const std::string& bmpPath, const TempFolder& scratch,
                          std::vector<std::uint8_t>& decoded) {
    const std::string png = scratch / ".zbar.png";
    const std::string raw = scratch / ".zbar.raw";
    const std::string convert = "/usr/bin/convert '" + bmpPath + "' -scale 300% '" + png + "'";
    if (std::system(convert.c_str()) != 0) {
        return -1;
    }
    const std::string zbar = "zbarimg --raw -q -Sbinary '" + png + "' > '" + raw + "' 2>/dev/null";
    const int status = std::system(zbar.c_str());
    decoded = ReadBytes(raw);
    std::remove(png.c_str());
    std::remove(raw.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
