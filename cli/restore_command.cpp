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
    return errno == 0 ? "通常のファイルではありません" : std::strerror(errno);
}

std::string ImageLabel(const std::string& image) {
    return image == "-" ? "(標準入力)" : image;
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
    std::string text = "ＱＲコードが " + std::to_string(symbols.size()) + " 個見つかりました (";
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(symbols[i].bytes.size()) + " byte";
        if (symbols[i].sequenceSize > 0) {
            text += " 連結 " + std::to_string(symbols[i].sequenceIndex + 1) + "/" +
                    std::to_string(symbols[i].sequenceSize);
        }
    }
    return text + ")。復元できるのは画像一つにつき一つです";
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
    if (!writer.Begin(outputPath.c_str()) ||
        !writer.Write(contents.bytes.data(), contents.bytes.size()) || !writer.Commit()) {
        const int cause = errno;
        writer.Discard();
        if (cause == EEXIST) {
            return Fail(exitOutputExists, outputPath, "すでに存在します (--force で置き換えます)");
        }
        return Fail(SaveFailed, outputPath, std::string("書き出せません: ") + std::strerror(cause));
    }
    std::printf("復元しました: %s (%zu byte)\n", outputPath.c_str(), contents.bytes.size());
    return Ok;
}

int RestoreImage(RestoreModule& module, const std::string& image, const RestoreRequest& request) {
    const std::string label = ImageLabel(image);
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(image, maxImageBytes, file)) {
        return Fail(InputUnreadable, label, "画像を読めません: " + DescribeReadError());
    }
    std::vector<RestoreModule::Symbol> symbols;
    std::string cause;
    if (!module.ReadSymbols(file, symbols, cause)) {
        return Fail(InputUnreadable, label, "画像として読めません: " + cause);
    }
    if (symbols.empty()) {
        return Fail(exitNoSymbol, label, "ＱＲコードが見つかりません");
    }
    if (symbols.size() > 1) {
        return Fail(exitDamagedPayload, label, DescribeSymbols(symbols));
    }
    RestoreModule::Contents contents;
    if (!module.OpenPayload(symbols.front().bytes, request.raw, contents, cause)) {
        return Fail(exitDamagedPayload, label, "ＱＲコードの中の書庫が壊れています: " + cause);
    }

    if (request.outputPath == "-") {
        if (!WriteAll(STDOUT_FILENO, contents.bytes)) {
            return Fail(SaveFailed, "(標準出力)", std::strerror(errno));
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
                        "画像の名前が _QRCODE.bmp などで終わらないので、復元するファイルの名前が"
                        "決まりません。-o で指定してください");
        }
        outputPath = FolderOf(image) + name;
    }
    return WriteRestored(outputPath, contents, request.force);
}

}  // namespace

int RunRestore(const RestoreRequest& request) {
    RestoreModule module;
    if (!module.loaded()) {
        std::fprintf(stderr, "vantrel-cli: 復元モジュール %s.so を読み込めません\n",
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
