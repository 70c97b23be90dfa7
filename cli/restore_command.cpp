#include "restore_command.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "atomic_file_writer.h"
#include "generate_settings.h"
#include "restore_module.h"
#include "safe_name.h"
#include "whole_file.h"

namespace {

constexpr int exitUsage = 64;        // EX_USAGE
constexpr int exitUnavailable = 69;  // EX_UNAVAILABLE
// Far above any image of a symbol, even a photo.
constexpr std::uint64_t maxImageBytes = 256u << 20;

int Fail(int status, const std::string& path, const std::string& cause) {
    std::fprintf(stderr, "vantrel-cli: %s: %s\n", path.c_str(), cause.c_str());
    return status;
}

std::string DescribeReadError() {
    return errno == 0 ? "not a regular file" : std::strerror(errno);
}

std::string ImageLabel(const std::string& image) {
    return image == "-" ? "(standard input)" : image;
}

std::string FolderOf(const std::string& image) {
    const std::size_t slash = image.rfind('/');
    if (image == "-" || slash == std::string::npos) {
        return "";
    }
    return image.substr(0, slash + 1);
}

// Several symbols are fine for a set joined by structured append, which is
// handled elsewhere; here they are listed so the user sees what the image holds.
std::string DescribeSymbols(const std::vector<RestoreModule::Symbol>& symbols) {
    std::string text = std::to_string(symbols.size()) + " symbols found (";
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(symbols[i].bytes.size()) + " bytes";
        if (symbols[i].sequenceSize > 0) {
            text += " as part " + std::to_string(symbols[i].sequenceIndex + 1) + " of " +
                    std::to_string(symbols[i].sequenceSize);
        }
    }
    return text + "); restoring takes one symbol per image";
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

int WriteRestored(const std::string& outputPath, const RestoreModule::Contents& contents,
                  bool force) {
    AtomicFileWriter writer;
    if (!force) {
        writer.RefuseToReplace();
    }
    if (contents.modified) {
        writer.SetModificationTime(*contents.modified);
    }
    if (!writer.Begin(outputPath.c_str()) || !writer.Write(contents.bytes.data(), contents.bytes.size()) ||
        !writer.Commit()) {
        const int cause = errno;
        writer.Discard();
        if (cause == EEXIST) {
            return Fail(exitOutputExists, outputPath, "already exists (--force replaces it)");
        }
        return Fail(SaveFailed, outputPath, std::string("cannot be written: ") + std::strerror(cause));
    }
    std::printf("restored %s (%zu bytes)\n", outputPath.c_str(), contents.bytes.size());
    return Ok;
}

int RestoreImage(RestoreModule& module, const std::string& image, const RestoreRequest& request) {
    const std::string label = ImageLabel(image);
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(image, maxImageBytes, file)) {
        return Fail(InputUnreadable, label, "cannot be read: " + DescribeReadError());
    }
    std::vector<RestoreModule::Symbol> symbols;
    std::string cause;
    if (!module.ReadSymbols(file, symbols, cause)) {
        return Fail(InputUnreadable, label, "is no image that can be read: " + cause);
    }
    if (symbols.empty()) {
        return Fail(exitNoSymbol, label, "no QR Code symbol found");
    }
    if (symbols.size() > 1) {
        return Fail(exitDamagedPayload, label, DescribeSymbols(symbols));
    }
    RestoreModule::Contents contents;
    if (!module.OpenPayload(symbols.front().bytes, request.raw, contents, cause)) {
        return Fail(exitDamagedPayload, label, "the archive in the symbol is damaged: " + cause);
    }

    if (request.outputPath == "-") {
        if (!WriteAll(STDOUT_FILENO, contents.bytes)) {
            return Fail(SaveFailed, "(standard output)", std::strerror(errno));
        }
        return Ok;
    }
    std::string outputPath = request.outputPath;
    if (outputPath.empty()) {
        std::string name = contents.isArchive ? SafeBaseName(contents.storedName) : "";
        if (name.empty() && image != "-") {
            name = NameFromImageName(image);
        }
        if (name.empty()) {
            return Fail(exitUsage, label,
                        "the restored file cannot be named after the image (no \"_QRCODE\" "
                        "ending); give its name with -o");
        }
        outputPath = FolderOf(image) + name;
    }
    return WriteRestored(outputPath, contents, request.force);
}

}  // namespace

int RunRestore(const RestoreRequest& request) {
    RestoreModule module;
    if (!module.loaded()) {
        std::fprintf(stderr, "vantrel-cli: the restore module %s.so cannot be loaded\n",
                     restoreModuleName);
        return exitUnavailable;
    }
    int status = Ok;
    for (const std::string& image : request.images) {
        const int result = RestoreImage(module, image, request);
        if (status == Ok) {
            status = result;
        }
    }
    return status;
}
