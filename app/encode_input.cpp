#include "encode_input.h"

#include <errno.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "file_ops.h"
#include "input_file.h"
#include "input_packing.h"
#include "input_reading.h"
#include "private_folder.h"
#include "stream_input.h"
#include "translated_text.h"

namespace {

constexpr const char* standardInputPath = "-";

// Why an empty stream or empty --text gives nothing to encode (an empty file says
// emptyInputText).
constexpr const char* emptyStreamText = MarkedForTranslation("the input is empty");

// Packing is tried for a hint only on inputs a symbol or a set could plausibly hold once packed.
constexpr std::uint64_t largestTrialPacking = 16u << 20;

bool IsStandardInput(const EncodeInput& input) {
    return input.textGiven || input.path == standardInputPath;
}

}  // namespace

bool IsStreamedInput(const EncodeInput& input) {
    return IsStandardInput(input) || IsStreamPath(input.path.c_str());
}

namespace {

// The name of the archive's member for a streamed input.
std::string MemberNameOf(const EncodeInput& input) {
    return !input.memberName.empty() ? input.memberName : input.textGiven ? "text" : "stdin";
}

CommandResult Failure(GenerateStatus status, FailureCause cause = {}) {
    return Failed(ExitStatusOf(status), std::move(cause));
}

// Copies a streamed input that is to be packed into the file named after its member in `spool`,
// for the archiver to read as any input file: up to largestPackedInput, in pieces, so that no more
// than a piece is ever held. `message.packedPath` then names the copy, through the folder's
// descriptor, a path no other user can redirect.
CommandResult SpoolForPacking(const EncodeInput& input, PrivateFolder& spool,
                              InputMessage& message) {
    const std::string member = MemberNameOf(input);
    FailureCause cause;
    const int out = spool.Create(cause) ? spool.CreateFile(member, cause) : -1;
    if (out < 0) {
        return Failure(GenerateStatus::SaveFailed, cause);
    }
    message.memberName = member;
    FileOps& fileOps = SystemFileOps();
    GenerateStatus status = GenerateStatus::Ok;
    if (input.textGiven) {
        // The words of --text are the member's bytes.
        if (!WriteAll(fileOps, out, input.text.data(), input.text.size())) {
            cause.Record(spool.PathOf(member), errno);
            status = GenerateStatus::SaveFailed;
        }
        message.inputSize = input.text.size();
    } else {
        InputStream stream(input.path);
        std::vector<std::uint8_t> piece(64 * 1024);
        while (status == GenerateStatus::Ok) {
            const std::int64_t got = stream.Read(piece.data(), piece.size(), cause);
            if (got < 0) {
                status = GenerateStatus::InputUnreadable;
            } else if (got == 0) {
                break;
            } else if ((message.inputSize += static_cast<std::uint64_t>(got)) >
                       largestPackedInput) {
                message.copyTooLarge = true;
                status = GenerateStatus::CapacityExceeded;
            } else if (!WriteAll(fileOps, out, piece.data(), static_cast<std::size_t>(got))) {
                cause.Record(spool.PathOf(member), errno);
                status = GenerateStatus::SaveFailed;
            }
        }
    }
    if (fileOps.Close(out) != 0 && status == GenerateStatus::Ok) {
        cause.Record(spool.PathOf(member), errno);
        status = GenerateStatus::SaveFailed;
    }
    if (status == GenerateStatus::Ok && message.inputSize == 0) {
        cause.RecordText(message.streamName, emptyStreamText);
        status = GenerateStatus::InputUnreadable;
    }
    if (status != GenerateStatus::Ok) {
        return Failure(status, cause);
    }
    message.packedPath = spool.HeldPath() + "/" + member;
    return Succeeded();
}

// Reads a stream or the words of --text whole, never more than one byte past the limit.
CommandResult ReadStreamed(const EncodeInput& input, std::uint64_t limit, InputMessage& message) {
    FailureCause cause;
    if (input.textGiven) {
        message.bytes.assign(input.text.begin(), input.text.end());
    } else {
        const WholeRead read = InputStream(input.path).ReadAll(limit, message.bytes, cause);
        if (read == WholeRead::Failed) {
            message.bytes.clear();
            return Failure(GenerateStatus::InputUnreadable, cause);
        }
    }
    message.size = message.inputSize = message.bytes.size();
    if (message.bytes.empty()) {
        cause.RecordText(message.streamName, emptyStreamText);
        return Failure(GenerateStatus::InputUnreadable, cause);
    }
    if (message.size > limit) {
        // A stream read no further than that; words are all there.
        message.sizeKnown = input.textGiven;
        message.size = input.textGiven ? message.size : limit;
        message.bytes.clear();
        return Failure(GenerateStatus::CapacityExceeded);
    }
    return Succeeded();
}

// Reads the file `path` (opened as `file`) into the message, as LoadInputFile loads it.
CommandResult ReadFile(InputFile& file, const std::string& path, std::uint64_t limit,
                       InputMessage& message) {
    FailureCause cause;
    message.size = ReadOpenInput(file, path, limit, message.bytes, cause);
    if (!message.bytes.empty()) {
        return Succeeded();
    }
    return Failure(
        message.size > limit ? GenerateStatus::CapacityExceeded : GenerateStatus::InputUnreadable,
        cause);
}

// Packs the file message.packedPath into a private folder of its own, removed with everything in
// it before this returns, and reads the archive.
CommandResult PackAndRead(const MessageReading& reading, FileOps& fileOps, InputMessage& message) {
    PrivateFolder folder;
    FailureCause cause;
    if (!folder.Create(cause)) {
        return Failure(GenerateStatus::SaveFailed, cause);
    }
    // Handed over through the folder's descriptor, a path no other user can redirect.
    std::string archivePath;
    const GenerateStatus packed =
        reading.packInput != nullptr
            ? reading.packInput(message.packedPath, folder.HeldPath(), archivePath, cause)
            : PackInputFile(message.packedPath, folder.HeldPath(), archivePath, cause,
                            reading.limit);
    CommandResult result = Failure(packed, cause);
    if (packed == GenerateStatus::Ok) {
        InputFile archive(fileOps);
        result = archive.Open(archivePath.c_str(), &result.cause)
                     ? ReadFile(archive, archivePath, reading.limit, message)
                     : Failure(GenerateStatus::InputUnreadable, result.cause);
    }
    result.cause.path = folder.Shown(result.cause.path);
    if (result.Ok() && reading.keepOriginal) {
        FailureCause ignored;  // unread, the check and the sheet see no bytes
        if (!ReadWholeFile(message.packedPath, largestPackedInput, message.original, ignored)) {
            message.original.clear();
        }
    }
    return result;
}

CommandResult ReadMessage(const EncodeInput& input, const MessageReading& reading,
                          PrivateFolder& spool, InputMessage& message) {
    FileOps& fileOps = reading.fileOps != nullptr ? *reading.fileOps : SystemFileOps();
    message.streamed = reading.streamPaths && IsStreamedInput(input);
    if (message.streamed) {
        message.streamName = input.textGiven                   ? std::string("--text")
                             : input.path == standardInputPath ? Translated("standard input")
                                                               : input.path;
        if (!input.textGiven) {
            message.identity = input.path == standardInputPath ? IdentityOfDescriptor(STDIN_FILENO)
                                                               : IdentityOfPath(input.path);
        }
        // The standard input redirected from the output would be replaced by its own symbol.
        if (!reading.refusedOutput.empty() && IsStandardInput(input) && message.identity &&
            PathNamesFile(reading.refusedOutput, *message.identity)) {
            FailureCause cause;
            cause.RecordText(reading.refusedOutput, outputIsInputText);
            return Failure(GenerateStatus::SaveFailed, cause);
        }
        if (!reading.lhaPacking) {
            return ReadStreamed(input, reading.limit, message);
        }
        CommandResult spooled = SpoolForPacking(input, spool, message);
        if (!spooled.Ok()) {
            return spooled;
        }
        return PackAndRead(reading, fileOps, message);
    }

    // A file is opened here once, to know it before anything is written.
    FailureCause cause;
    InputFile file(fileOps);
    if (!file.Open(input.path.c_str(), &cause)) {
        if (file.NotRegular()) {
            cause.RecordText(input.path, notARegularFileText);
        }
        return Failure(GenerateStatus::InputUnreadable, cause);
    }
    message.identity = IdentityOfPath(input.path);
    if (!reading.refusedOutput.empty() && file.SameFileAs(reading.refusedOutput.c_str())) {
        // Writing the symbol there would replace the user's file with it.
        cause.RecordText(reading.refusedOutput, outputIsInputText);
        return Failure(GenerateStatus::SaveFailed, cause);
    }
    if (!reading.lhaPacking) {
        CommandResult read = ReadFile(file, input.path, reading.limit, message);
        message.inputSize = message.size;
        return read;
    }
    // An archive of nothing would still make a symbol; an empty input is refused with packing as
    // without it.
    message.inputSize = file.Size();
    if (message.inputSize == 0) {
        cause.RecordText(input.path, emptyInputText);
        return Failure(GenerateStatus::InputUnreadable, cause);
    }
    file.Close();
    message.packedPath = input.path;
    return PackAndRead(reading, fileOps, message);
}

}  // namespace

CommandResult ReadInputMessage(const EncodeInput& input, const MessageReading& reading,
                               PrivateFolder& spool, InputMessage& message) {
    CommandResult result = ReadMessage(input, reading, spool, message);
    result.cause.path = spool.Shown(result.cause.path);
    return result;
}

PackingTrial TryPacking(const EncodeInput& input, std::uint64_t inputSize,
                        std::uint64_t largestArchive) {
    PackingTrial trial;
    if (IsStreamedInput(input) || inputSize > largestTrialPacking) {
        return trial;  // Unknown: a stream is not read twice
    }
    PrivateFolder folder;
    FailureCause cause;
    std::string archivePath;
    if (!folder.Create(cause)) {
        return trial;
    }
    const GenerateStatus packed =
        PackInputFile(input.path, folder.HeldPath(), archivePath, cause, largestArchive);
    if (packed == GenerateStatus::CapacityExceeded) {
        trial.outlook = PackingOutlook::WouldNotFit;  // stopped early: packedSize 0
    } else if (packed == GenerateStatus::Ok) {
        InputFile archive;
        if (archive.Open(archivePath.c_str())) {
            trial.packedSize = archive.Size();
            trial.outlook = trial.packedSize <= largestArchive ? PackingOutlook::WouldFit
                                                               : PackingOutlook::WouldNotFit;
        }
    } else {
        trial.possible = false;  // no archiver, or the input not readable twice
    }
    return trial;
}
