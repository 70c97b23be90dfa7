#include "restore_command.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "atomic_file_writer.h"
#include "exit_status.h"
#include "file_ops.h"
#include "generate_settings.h"
#include "held_folder.h"
#include "input_reading.h"
#include "recovery_symbol.h"
#include "restore_module.h"
#include "restored_name.h"
#include "safe_name.h"
#include "set_assembly.h"
#include "stream_input.h"
#include "translated_text.h"

namespace {

// One run: what it found, wrote and told, and its failures in the order they came about, for
// the cause of the status it ends with.
struct RestoreRun {
    RestoreReport& report;
    std::vector<std::pair<ExitStatus, FailureCause>> failures;

    void Record(ExitStatus status, const std::string& path, const std::string& reason) {
        FailureCause cause;
        cause.RecordText(path, reason.c_str());
        failures.emplace_back(status, std::move(cause));
    }

    // A line for the user, in the order the run came to it.
    void Tell(std::string line) { report.messages.push_back(std::move(line)); }

    // A failure concerning `path` (an image, the restored file): told, kept in the report and
    // among the failures.
    ExitStatus Fail(ExitStatus status, const std::string& path, const std::string& cause) {
        Tell(path + ": " + cause);
        report.problems.push_back({path, cause});
        Record(status, path, cause);
        return status;
    }

    // The cause of `status`: that of its first failure, else of the first failure of any kind.
    FailureCause CauseOf(ExitStatus status) const {
        for (const auto& [failed, cause] : failures) {
            if (failed == status) {
                return cause;
            }
        }
        return status == ExitStatus::Ok || failures.empty() ? FailureCause{}
                                                            : failures.front().second;
    }
};

std::string ImageLabel(const std::string& image) {
    return image == "-" ? Translated("(standard input)") : image;
}

// Which file an image was: its device and inode, and its permissions.
struct FileIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;

    static FileIdentity Of(const struct stat& info) {
        return {true, info.st_dev, info.st_ino, info.st_mode};
    }
    bool Is(const struct stat& info) const {
        return known && info.st_dev == device && info.st_ino == inode;
    }
};

// The widest permissions a file restored from these images may have: none
// wider than an image's own, and only the owner's when an image is not
// readable by others.
mode_t WidestModeFrom(const std::vector<const FileIdentity*>& images) {
    mode_t widest = 07777;
    for (const FileIdentity* image : images) {
        if (!image->known || !S_ISREG(image->mode)) {
            continue;  // a pipe says nothing of who may read what it carried
        }
        widest &= (image->mode & 0666) | 07111;
        if ((image->mode & S_IROTH) == 0) {
            widest &= 07700;
        }
    }
    return widest;
}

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
    std::string list;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const std::size_t size = symbols[i].bytes.size();
        list += (i > 0 ? ", " : "") +
                FormattedText(TranslatedPlural("%zu byte", "%zu bytes", size), size);
        if (symbols[i].sequenceSize > 0) {
            list += FormattedText(Translated(" in a set %d/%d"), symbols[i].sequenceIndex + 1,
                                  symbols[i].sequenceSize);
        }
    }
    return FormattedText(
        TranslatedPlural("Found %zu QR Code (%s). One image restores one file",
                         "Found %zu QR Codes (%s). One image restores one file", symbols.size()),
        symbols.size(), list.c_str());
}

// Where a restored file goes: `path` as the messages show it, `writePath` as
// it is opened (inside the image's held folder), and the images it came from.
struct OutputPlace {
    std::string path;
    std::string writePath;
    const HeldFolder* folder = nullptr;  // the folder holding `name`, or none for -o
    std::string name;
    std::vector<const FileIdentity*> images;
};

ExitStatus WriteRestored(RestoreRun& run, const OutputPlace& place,
                         const RestoreModule::Contents& contents, bool force) {
    const std::string& outputPath = place.path;
    // Replacing one of the images read would lose the only copy of its symbol.
    struct stat existing {};
    const bool exists = place.folder != nullptr ? place.folder->StatEntry(place.name, existing)
                                                : stat(place.writePath.c_str(), &existing) == 0;
    if (exists && std::any_of(place.images.begin(), place.images.end(),
                              [&](const FileIdentity* image) { return image->Is(existing); })) {
        return run.Fail(ExitStatus::SaveFailed, outputPath,
                        Translated("the output is the image being restored"));
    }
    AtomicFileWriter writer;
    if (!force) {
        writer.RefuseToReplace();
    }
    if (contents.modified) {
        writer.SetModificationTime(*contents.modified);
    }
    AtomicWriteOptions options;
    options.widestMode = WidestModeFrom(place.images);
    if (!writer.Begin(place.writePath.c_str(), options) ||
        !writer.Write(contents.bytes.data(), contents.bytes.size()) || !writer.Commit()) {
        const int cause = writer.Failure().error != 0 ? writer.Failure().error : EIO;
        writer.Discard();
        if (cause == EEXIST) {
            return run.Fail(ExitStatus::OutputExists, outputPath,
                            Translated("already exists (--force replaces it)"));
        }
        return run.Fail(ExitStatus::SaveFailed, outputPath,
                        FormattedText(Translated("cannot be written: %s"), std::strerror(cause)));
    }
    run.report.files.back().written = true;
    return ExitStatus::Ok;
}

struct ImageSymbols {
    std::string image;
    ExitStatus status = ExitStatus::Ok;
    RestoreModule::ImageReport report;
    std::vector<std::uint8_t> file;  // kept for a second, thorough search of a set's images
    HeldFolder folder;               // the image's folder, where its restored file goes
    FileIdentity identity;
};

// Reads the image file `name` in `folder` whole; false with errno set (0 for
// something that is not a regular file).
// Why a call of the platform layer on `path` failed, as it says in errno (0: what was found is
// not a regular file).
void RecordPlatformFailure(FailureCause& cause, const std::string& path) {
    if (errno != 0) {
        cause.Record(path, errno);
    } else {
        cause.RecordText(path, MarkedForTranslation("Not a regular file"));
    }
}

bool ReadImageFile(const HeldFolder& folder, const std::string& name,
                   std::vector<std::uint8_t>& bytes, FileIdentity& identity, FailureCause& cause) {
    struct stat info {};
    const int fd = folder.OpenEntry(name, info);
    if (fd < 0) {
        RecordPlatformFailure(cause, name);
        return false;
    }
    bool read = false;
    if (!S_ISREG(info.st_mode) || info.st_size < 0) {
        cause.RecordText(name, MarkedForTranslation("Not a regular file"));
    } else if (static_cast<std::uint64_t>(info.st_size) > restoreImageBytesLimit) {
        cause.Record(name, EFBIG);
    } else {
        identity = FileIdentity::Of(info);
        bytes.resize(static_cast<std::size_t>(info.st_size));
        const std::int64_t got = ReadStream(fd, bytes.data(), bytes.size());
        read = got >= 0;
        if (!read) {
            cause.Record(name, errno != 0 ? errno : EIO);
        }
        bytes.resize(read ? static_cast<std::size_t>(got) : 0);
    }
    close(fd);
    return read;
}

constexpr const char* unreadAdvice = MarkedForTranslation(
    "QR Codes were seen but could not be read: scan at a higher resolution, "
    "or with the paper flat");

// Reads the symbols of one image; a failure is reported and its status
// returned. The image's folder is opened first and held, and the image read
// from it, so that the restored file goes where the image was read from.
ExitStatus ReadImageSymbols(RestoreRun& run, RestoreModule& module, ImageSymbols& read) {
    const std::string& image = read.image;
    const std::string label = ImageLabel(image);
    std::vector<std::uint8_t>& file = read.file;
    bool readable = false;
    FailureCause readCause;  // why the image could not be read
    // The image's folder is held first; the platform layer says why it could not be in errno.
    const auto folderHeld = [&](const std::string& folder) {
        if (read.folder.Open(folder)) {
            return true;
        }
        RecordPlatformFailure(readCause, folder);
        return false;
    };
    if (image == "-") {
        readable = folderHeld("") && ReadWholeFile(image, restoreImageBytesLimit, file, readCause);
        struct stat info {};
        if (readable && fstat(STDIN_FILENO, &info) == 0) {
            read.identity = FileIdentity::Of(info);
        }
    } else {
        std::string name = image.substr(FolderOf(image).size());
        readable =
            folderHeld(FolderOf(image)) &&
            ReadImageFile(read.folder, name.empty() ? "." : name, file, read.identity, readCause);
    }
    if (!readable) {
        return run.Fail(
            ExitStatus::InputUnreadable, label,
            FormattedText(Translated("cannot read the image: %s"), readCause.Reason().c_str()));
    }
    std::string cause;
    if (!module.ReadImage(file, false, read.report, cause)) {
        return run.Fail(ExitStatus::InputUnreadable, label,
                        FormattedText(Translated("not readable as an image: %s"), cause.c_str()));
    }
    if (read.report.symbols.empty() && read.report.stopped) {
        return run.Fail(ExitStatus::NoSymbol, label,
                        FormattedText(Translated("the time to search for QR Codes (%d seconds) ran "
                                                 "out: crop the image to the QR Codes"),
                                      static_cast<int>(restoreSecondsPerImage)));
    }
    if (read.report.symbols.empty() && read.report.unread > 0) {
        return run.Fail(ExitStatus::NoSymbol, label, Translated(unreadAdvice));
    }
    if (read.report.symbols.empty()) {
        return run.Fail(ExitStatus::NoSymbol, label, Translated("no QR Code found"));
    }
    return ExitStatus::Ok;
}

// Writes the file that `decoded` holds, named (without -o) after the archive's member or
// after `nameImage`'s by `nameFromImage`, in nameImage's folder; `sources` are the images
// the bytes came from.
ExitStatus RestoreDecoded(RestoreRun& run, RestoreModule& module,
                          const std::vector<std::uint8_t>& decoded, const std::string& label,
                          const ImageSymbols& nameImage,
                          std::string (*nameFromImage)(const std::string&),
                          const std::vector<const FileIdentity*>& sources,
                          const RestoreRequest& request) {
    RestoreModule::Contents contents;
    std::string cause;
    if (!module.OpenPayload(decoded, request.raw, contents, cause)) {
        if (module.RanOutOfMemory()) {
            return run.Fail(
                ExitStatus::InputUnreadable, label,
                FormattedText(Translated("the archive cannot be opened: %s"), cause.c_str()));
        }
        if (module.UnpackingUnavailable()) {
            return run.Fail(ExitStatus::ModuleUnavailable, label, cause);
        }
        return run.Fail(
            ExitStatus::DataError, label,
            FormattedText(Translated("the archive in the QR Code is damaged: %s"), cause.c_str()));
    }

    RestoreReport::File& file = run.report.files.emplace_back();
    file.archive = contents.isArchive;
    file.member = contents.storedName;
    file.plainMember = SafeBaseName(contents.storedName);
    file.size = contents.bytes.size();
    file.modified = contents.modified;
    for (const FileIdentity* source : sources) {
        const auto image =
            std::find_if(run.report.images.begin(), run.report.images.end(),
                         [&](const RestoreReport::Image& read) { return read.identity == source; });
        if (image != run.report.images.end()) {
            file.images.push_back(image->path);
        }
    }
    file.path = request.outputPath;
    if (request.info && request.outputPath.empty()) {
        std::string name = contents.isArchive ? SafeBaseName(contents.storedName) : "";
        if (name.empty() && nameImage.image != "-") {
            name = nameFromImage(nameImage.image);
        }
        file.path = name.empty() ? "" : FolderOf(nameImage.image) + name;
    }
    if (request.info) {
        return ExitStatus::Ok;
    }
    if (request.outputPath == "-") {
        file.written = true;
        if (!WriteAll(SystemFileOps(), STDOUT_FILENO, contents.bytes.data(),
                      contents.bytes.size())) {
            return run.Fail(ExitStatus::SaveFailed, Translated("(standard output)"),
                            std::strerror(errno));
        }
        return ExitStatus::Ok;
    }
    OutputPlace place{request.outputPath, request.outputPath, nullptr, "", sources};
    if (place.path.empty()) {
        std::string name = contents.isArchive ? SafeBaseName(contents.storedName) : "";
        if (name.empty() && nameImage.image != "-") {
            name = nameFromImage(nameImage.image);
        }
        if (name.empty()) {
            return run.Fail(
                ExitStatus::Usage, label,
                Translated("the image's name does not end in _QRCODE.bmp or the like, so "
                           "the restored file has no name: give one with -o"));
        }
        place.path = FolderOf(nameImage.image) + name;
        place.writePath = nameImage.folder.PathOf(name);
        place.folder = &nameImage.folder;
        place.name = name;
    }
    file.path = place.path;
    return WriteRestored(run, place, contents, request.force);
}

std::string SingleSymbolName(const std::string& image) {
    return NameFromImageName(image);
}

// The pieces of a set in the images read; a symbol outside any set is reported.
ExitStatus CollectPieces(RestoreRun& run, const std::vector<ImageSymbols>& images,
                         std::vector<SetPiece>& pieces, std::vector<const FileIdentity*>& sources) {
    ExitStatus status = ExitStatus::Ok;
    pieces.clear();
    sources.clear();
    for (const ImageSymbols& read : images) {
        if (read.status != ExitStatus::Ok) {
            status = status == ExitStatus::Ok ? read.status : status;  // already reported
            continue;
        }
        for (const RestoreModule::Symbol& symbol : read.report.symbols) {
            if (symbol.sequenceSize <= 0 && StartsLikeRecoverySymbol(symbol.bytes)) {
                pieces.push_back({ImageLabel(read.image), -1, -1, {}, symbol.bytes});
                continue;
            }
            if (symbol.sequenceSize <= 0) {
                status = run.Fail(ExitStatus::DataError, ImageLabel(read.image),
                                  Translated("a QR Code outside any set is mixed into the set"));
                continue;
            }
            pieces.push_back({ImageLabel(read.image), symbol.sequenceIndex, symbol.sequenceSize,
                              symbol.sequenceId, symbol.bytes});
        }
        sources.push_back(&read.identity);
    }
    return status;
}

// What one image gave, for an incomplete set: its symbols by position, and those seen but
// not read.
void DescribeImage(RestoreRun& run, const ImageSymbols& read) {
    if (read.status != ExitStatus::Ok) {
        return;  // its failure is already reported
    }
    std::string found;
    for (const RestoreModule::Symbol& symbol : read.report.symbols) {
        RecoveryHeader recovery;
        std::span<const std::uint8_t> share;
        std::string seen;
        if (symbol.sequenceSize > 0) {
            seen = FormattedText(Translated("%d / %d (parity %s)"), symbol.sequenceIndex + 1,
                                 symbol.sequenceSize, symbol.sequenceId.c_str());
        } else if (ReadRecoverySymbol(symbol.bytes, recovery, share) == RecoveryRead::Read) {
            seen = FormattedText(Translated("R%d / %d (parity %d)"), recovery.row + 1,
                                 recovery.recoveryCount, recovery.parity);
        } else {
            seen = Translated("not in a set");
        }
        found += (found.empty() ? "" : ", ") + seen;
    }
    run.Tell(FormattedText(Translated("%s: QR Codes found: %s"), ImageLabel(read.image).c_str(),
                           found.c_str()));
    if (read.report.unread > 0) {
        run.Tell(FormattedText(Translated("%s: %d more, %s"), ImageLabel(read.image).c_str(),
                               read.report.unread, Translated(unreadAdvice)));
    }
}

// A structured-append set from all the images together: every symbol found belongs to it, in
// any order, duplicates allowed; nothing is written unless it is complete and of one set. An
// incomplete set has its images searched again with every pass, and what was found in each
// image is told.
ExitStatus RestoreSet(RestoreRun& run, RestoreModule& module, std::vector<ImageSymbols>& images,
                      const RestoreRequest& request) {
    std::vector<SetPiece> pieces;
    std::vector<const FileIdentity*> sources;
    ExitStatus status = CollectPieces(run, images, pieces, sources);
    AssembledSet set = AssembleSet(pieces, request.ignoreParity);
    if (!set.complete && status == ExitStatus::Ok) {
        for (ImageSymbols& read : images) {
            RestoreModule::ImageReport thorough;
            std::string cause;
            if (read.status == ExitStatus::Ok &&
                module.ReadImage(read.file, true, thorough, cause) &&
                thorough.symbols.size() >= read.report.symbols.size()) {
                read.report = std::move(thorough);
            }
        }
        status = CollectPieces(run, images, pieces, sources);
        set = AssembleSet(pieces, request.ignoreParity);
    }
    for (const std::string& warning : set.warnings) {
        run.Tell(FormattedText(Translated("warning: %s"), warning.c_str()));
    }
    if (!set.complete) {
        for (const ImageSymbols& read : images) {
            DescribeImage(run, read);
        }
    }
    for (const std::string& problem : set.problems) {
        run.Tell(problem);
        run.report.problems.push_back({"", problem});
        run.Record(ExitStatus::DataError, {}, problem);
    }
    if (set.complete && status == ExitStatus::Ok) {
        for (const std::string& note : set.notes) {
            run.Tell(note);
        }
    }
    if (!set.complete || status != ExitStatus::Ok) {
        return status != ExitStatus::Ok ? status : ExitStatus::DataError;
    }
    // The name and the folder follow the image of the first symbol ("-" for standard input).
    const auto first = std::find_if(images.begin(), images.end(), [&](const ImageSymbols& read) {
        return ImageLabel(read.image) == set.firstImage;
    });
    const std::string label =
        FormattedText(TranslatedPlural("set of %d symbol", "set of %d symbols",
                                       static_cast<unsigned long>(set.total)),
                      set.total);
    return RestoreDecoded(run, module, set.message, label, *first, NameFromSetImageName, sources,
                          request);
}

// The report's entry for an image once it has been read.
RestoreReport::Image ReportOf(const ImageSymbols& read) {
    RestoreReport::Image image;
    image.path = read.image;
    image.status = ExitCode(read.status);
    image.unread = read.report.unread;
    image.identity = &read.identity;
    for (const RestoreModule::Symbol& symbol : read.report.symbols) {
        RestoreReport::Symbol& found = image.symbols.emplace_back();
        RecoveryHeader recovery;
        std::span<const std::uint8_t> share;
        if (symbol.sequenceSize > 0) {
            found.position = symbol.sequenceIndex + 1;
            found.total = symbol.sequenceSize;
            found.parity = symbol.sequenceId;
        } else if (ReadRecoverySymbol(symbol.bytes, recovery, share) == RecoveryRead::Read) {
            found.recovery = true;
            found.position = recovery.row + 1;
            found.total = recovery.recoveryCount;
            found.members = recovery.dataCount;
            found.parity = std::to_string(recovery.parity);
        }
        found.version = symbol.version;
        found.level = symbol.level;
        found.size = symbol.bytes.size();
    }
    return image;
}

ExitStatus RestoreImages(RestoreRun& run, const RestoreRequest& request) {
    RestoreModule module;
    if (!module.Loaded()) {
        const FailureCause& cause = module.UnavailableCause();
        const std::string message = cause.Describe();
        run.Tell(message);
        run.report.problems.push_back({"", message});
        // A module that is there but finds no room to be mapped is memory running short.
        const ExitStatus status =
            cause.error == ENOMEM ? ExitStatus::InputUnreadable : ExitStatus::ModuleUnavailable;
        run.failures.emplace_back(status, cause);
        return status;
    }
    std::vector<ImageSymbols> images(request.images.size());
    bool anySet = false;
    for (std::size_t i = 0; i < images.size(); ++i) {
        ImageSymbols& read = images[i];
        read.image = request.images[i];
        read.status = ReadImageSymbols(run, module, read);
        for (const RestoreModule::Symbol& symbol : read.report.symbols) {
            // A recovery symbol belongs to a set even when no member of it was found.
            anySet = anySet || symbol.sequenceSize > 0 || StartsLikeRecoverySymbol(symbol.bytes);
        }
        run.report.images.push_back(ReportOf(read));
    }
    if (anySet) {
        return RestoreSet(run, module, images, request);
    }

    // Otherwise each image holds one file of its own; -o can name only one
    // of them. The images that could not be read were reported already, and
    // their status is the one that counts.
    std::size_t files = 0;
    ExitStatus readStatus = ExitStatus::Ok;
    for (const ImageSymbols& read : images) {
        files += read.status == ExitStatus::Ok ? 1 : 0;
        readStatus = readStatus == ExitStatus::Ok ? read.status : readStatus;
    }
    if (!request.outputPath.empty() && files > 1) {
        run.Tell(Translated("-o needs a single image to restore (or the images of one set)"));
        return readStatus == ExitStatus::Ok ? ExitStatus::Usage : readStatus;
    }
    ExitStatus status = ExitStatus::Ok;
    for (const ImageSymbols& read : images) {
        ExitStatus result = read.status;  // a failure to read was reported already
        if (result == ExitStatus::Ok && read.report.symbols.size() > 1) {
            result = run.Fail(ExitStatus::DataError, ImageLabel(read.image),
                              DescribeSymbols(read.report.symbols));
        } else if (result == ExitStatus::Ok) {
            result = RestoreDecoded(run, module, read.report.symbols.front().bytes,
                                    ImageLabel(read.image), read, SingleSymbolName,
                                    {&read.identity}, request);
        }
        if (status == ExitStatus::Ok) {
            status = result;
        }
    }
    return status;
}

}  // namespace

CommandResult RestoreFiles(const RestoreRequest& request, RestoreReport& report) {
    report = {};
    report.info = request.info;
    RestoreRun run{report, {}};
    const ExitStatus status = RestoreImages(run, request);
    report.status = ExitCode(status);
    return {status, run.CauseOf(status)};
}
