/*
 * Turns images of symbols into the files they hold. RunRestore reads every image before it writes
 * anything, because one linked symbol in any of them makes the whole request a set: RestoreSet
 * then joins the pieces into one payload, while otherwise each image is restored by itself. Both
 * ways end in RestoreDecoded, which opens the payload and settles the destination; a file then
 * goes through WriteRestored. A failure is printed where it is found and travels up as an exit
 * status, so callers combine statuses without printing it again.
 */
#include "restore_command.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "atomic_file_writer.h"
#include "file_ops.h"
#include "generate_settings.h"
#include "restore_module.h"
#include "safe_name.h"
#include "set_assembly.h"
#include "whole_file.h"

namespace {

constexpr int exitUsage = 64;        // EX_USAGE
constexpr int exitUnavailable = 69;  // EX_UNAVAILABLE
// Far above any image of a symbol, even a photo.
constexpr std::uint64_t maxImageBytes = 256u << 20;

// Returns `status` unchanged, so that a caller can report and return in one statement.
int Fail(int status, const std::string& path, const std::string& cause) {
    std::fprintf(stderr, "vantrel-cli: %s: %s\n", path.c_str(), cause.c_str());
    return status;
}

// Reads errno, so it must run right after the failed ReadWholeFile; an errno of 0 is taken as a
// refusal because of the file's kind.
std::string DescribeReadError() {
    return errno == 0 ? "通常のファイルではありません" : std::strerror(errno);
}

std::string ImageLabel(const std::string& image) {
    return image == "-" ? "(標準入力)" : image;
}

// Keeps the slash so that a name can be appended directly: "scans/a.bmp" gives "scans/", while
// "a.bmp" gives an empty string, which leaves the result in the current directory.
std::string FolderOf(const std::string& image) {
    const std::size_t slash = image.rfind('/');
    if (image == "-" || slash == std::string::npos) {
        return "";
    }
    return image.substr(0, slash + 1);
}

// Several symbols are fine for a set joined by structured append (RestoreSet);
// others are listed so the user sees what the image holds.
std::string DescribeSymbols(const std::vector<RestoreModule::Symbol>& symbols) {
    std::string text = "ＱＲコードが " + std::to_string(symbols.size()) + " 個見つかりました (";
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(symbols[i].bytes.size()) + " byte";
        // A size above 0 marks a linked symbol. The index counts from 0, so index 1 of size 3 is
        // shown as 2/3.
        if (symbols[i].sequenceSize > 0) {
            text += " 連結 " + std::to_string(symbols[i].sequenceIndex + 1) + "/" +
                    std::to_string(symbols[i].sequenceSize);
        }
    }
    return text + ")。復元できるのは画像一つにつき一つです";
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
        // Discard may change errno, so the cause is saved first; the && chain stops at the failed
        // step, so no later step overwrites it.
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

// Reads the symbols of one image; a failure is reported and its status returned.
int ReadImageSymbols(RestoreModule& module, const std::string& image,
                     std::vector<RestoreModule::Symbol>& symbols) {
    const std::string label = ImageLabel(image);
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(image, maxImageBytes, file)) {
        return Fail(InputUnreadable, label, "画像を読めません: " + DescribeReadError());
    }
    std::string cause;
    if (!module.ReadSymbols(file, symbols, cause)) {
        return Fail(InputUnreadable, label, "画像として読めません: " + cause);
    }
    if (symbols.empty()) {
        return Fail(exitNoSymbol, label, "ＱＲコードが見つかりません");
    }
    return Ok;
}

// Writes the file that `decoded` holds, named (without -o) after the archive's member or
// after `nameImage` by `nameFromImage`, in nameImage's folder.
int RestoreDecoded(RestoreModule& module, const std::vector<std::uint8_t>& decoded,
                   const std::string& label, const std::string& nameImage,
                   std::string (*nameFromImage)(const std::string&),
                   const RestoreRequest& request) {
    RestoreModule::Contents contents;
    std::string cause;
    if (!module.OpenPayload(decoded, request.raw, contents, cause)) {
        return Fail(exitDamagedPayload, label, "ＱＲコードの中の書庫が壊れています: " + cause);
    }

    if (request.outputPath == "-") {
        if (!WriteAll(SystemFileOps(), STDOUT_FILENO, contents.bytes.data(),
                      contents.bytes.size())) {
            return Fail(SaveFailed, "(標準出力)", std::strerror(errno));
        }
        // No success line here: it would mix with the file's bytes on standard output.
        return Ok;
    }
    std::string outputPath = request.outputPath;
    if (outputPath.empty()) {
        // The stored name comes from inside the symbol, so only what SafeBaseName leaves of it is
        // used; an empty result falls back to the image's name. A member b.txt read from
        // scans/a.bmp becomes scans/b.txt.
        std::string name = contents.isArchive ? SafeBaseName(contents.storedName) : "";
        if (name.empty() && nameImage != "-") {
            name = nameFromImage(nameImage);
        }
        if (name.empty()) {
            return Fail(exitUsage, label,
                        "画像の名前が _QRCODE.bmp などで終わらないので、復元するファイルの名前が"
                        "決まりません。-o で指定してください");
        }
        outputPath = FolderOf(nameImage) + name;
    }
    return WriteRestored(outputPath, contents, request.force);
}

std::string SingleSymbolName(const std::string& image) {
    return NameFromImageName(image);
}

// One image's outcome, kept until all are read; a status other than Ok has been printed already.
struct ImageSymbols {
    std::string image;
    int status = Ok;
    std::vector<RestoreModule::Symbol> symbols;
};

// A structured-append set from all the images together: every symbol found belongs to it, in
// any order, duplicates allowed; nothing is written unless it is complete and of one set.
int RestoreSet(RestoreModule& module, const std::vector<ImageSymbols>& images,
               const RestoreRequest& request) {
    // Stays Ok only if every image was read and each symbol is linked. The loops go on after a
    // failure so that one run reports every problem.
    int status = Ok;
    std::vector<SetPiece> pieces;
    for (const ImageSymbols& read : images) {
        if (read.status != Ok) {
            status = status == Ok ? read.status : status;  // already reported
            continue;
        }
        for (const RestoreModule::Symbol& symbol : read.symbols) {
            if (symbol.sequenceSize <= 0) {
                status = Fail(exitDamagedPayload, ImageLabel(read.image),
                              "連結されていないＱＲコードが連結の組に混ざっています");
                continue;
            }
            pieces.push_back({ImageLabel(read.image), symbol.sequenceIndex, symbol.sequenceSize,
                              symbol.sequenceId, symbol.bytes});
        }
    }
    const AssembledSet set = AssembleSet(pieces);
    for (const std::string& problem : set.problems) {
        std::fprintf(stderr, "vantrel-cli: %s\n", problem.c_str());
    }
    if (!set.complete || status != Ok) {
        return status != Ok ? status : exitDamagedPayload;
    }
    // The name and the folder follow the image of the first symbol ("-" for standard input).
    const auto first = std::find_if(images.begin(), images.end(), [&](const ImageSymbols& read) {
        // Pieces carry labels, so the search compares labels, but first->image is the operand
        // itself: RestoreDecoded needs "-" there, not the label of standard input. A complete set
        // must name one of the labels passed in, as `first` is dereferenced below.
        return ImageLabel(read.image) == set.firstImage;
    });
    const std::string label = "連結 " + std::to_string(set.total) + " 枚";
    return RestoreDecoded(module, set.message, label, first->image, NameFromSetImageName, request);
}

}  // namespace

int RunRestore(const RestoreRequest& request) {
    RestoreModule module;
    if (!module.loaded()) {
        std::fprintf(stderr, "vantrel-cli: 復元モジュール %s.so を読み込めません\n",
                     restoreModuleName);
        return exitUnavailable;
    }
    std::vector<ImageSymbols> images;
    bool anySet = false;
    for (const std::string& image : request.images) {
        // The reference holds only until the next emplace_back, which may move the elements.
        ImageSymbols& read = images.emplace_back();
        read.image = image;
        read.status = ReadImageSymbols(module, image, read.symbols);
        for (const RestoreModule::Symbol& symbol : read.symbols) {
            anySet = anySet || symbol.sequenceSize > 0;
        }
    }
    if (anySet) {
        return RestoreSet(module, images, request);
    }

    // Otherwise each image holds one file of its own.
    if (!request.outputPath.empty() && images.size() > 1) {
        // Every image would write to the same path. A set makes a single file and has returned
        // above.
        std::fprintf(
            stderr,
            "vantrel-cli: -o は復元する画像が一つのときだけ使えます (連結の組なら何枚でも)\n");
        return exitUsage;
    }
    int status = Ok;
    for (const ImageSymbols& read : images) {
        int result = read.status;
        if (result == Ok && read.symbols.size() > 1) {
            result =
                Fail(exitDamagedPayload, ImageLabel(read.image), DescribeSymbols(read.symbols));
        } else if (result == Ok) {
            // front() exists: ReadImageSymbols returns Ok only with at least one symbol, and more
            // than one was turned away above.
            result = RestoreDecoded(module, read.symbols.front().bytes, ImageLabel(read.image),
                                    read.image, SingleSymbolName, request);
        }
        // The first failure becomes the exit status while later images are still tried: results
        // Ok, exitNoSymbol, SaveFailed return exitNoSymbol.
        if (status == Ok) {
            status = result;
        }
    }
    return status;
}
