#include "generate_command.h"

#include <cerrno>
#include <cstdio>

#include "file_ops.h"
#include "file_size_limit.h"
#include "load_input_file.h"
#include "private_folder.h"
#include "symbol_bitmap.h"

namespace {

void KeepCopy(const GenerateSettings& settings, std::vector<std::uint8_t>* copy) {
    if (copy == nullptr) {
        return;
    }
    // Within the reserved capacity this cannot throw; an unreserved vector
    // that cannot grow is left empty, and the check then reports a mismatch.
    try {
        copy->assign(settings.inputData, settings.inputData + settings.inputLength);
    } catch (...) {
        copy->clear();
    }
}

}  // namespace

GenerateOutcome RunGenerateCommand(GenerateSettings& settings, const std::string& inputPath,
                                   bool lhaPacking) {
    return RunGenerateCommand(settings, inputPath, lhaPacking, GenerateHooks{});
}

GenerateOutcome RunGenerateCommand(GenerateSettings& settings, const std::string& inputPath,
                                   bool lhaPacking, const GenerateHooks& hooks) {
    GenerateOutcome outcome;
    FileOps& fileOps = hooks.fileOps != nullptr ? *hooks.fileOps : SystemFileOps();

    // An input still held means a command that never reached its end; this
    // one only clears the length, so the next command runs normally.
    if (settings.inputLength != 0) {
        outcome.showMessage = false;
        settings.inputLength = 0;
        return outcome;
    }
    // A write beyond the user's file-size limit is a failed write, not the
    // end of the process.
    IgnoreFileSizeSignal();

    EncodeInput file;
    file.path = inputPath;
    MessageReading reading;
    reading.lhaPacking = lhaPacking;
    reading.limit = largestSymbolInput;
    reading.fileOps = &fileOps;
    reading.keepOriginal = hooks.keepOriginal;
    reading.packInput = hooks.packInput;
    // The dialog's input is a regular file; the command-line tool's may be a stream.
    reading.streamPaths = hooks.input != nullptr;
    // A symbol poured into a descriptor replaces no file.
    if (hooks.image == nullptr || hooks.image->descriptor < 0) {
        reading.refusedOutput = settings.outputPath;
    }
    PrivateFolder spool;  // a streamed input's copy for packing, gone when the command ends
    InputMessage read;
    InputMessage& message = hooks.message != nullptr ? *hooks.message : read;
    static_cast<CommandResult&>(outcome) =
        ReadInputMessage(hooks.input != nullptr ? *hooks.input : file, reading, spool, message);
    outcome.inputSize = message.size;
    // The size text shows what was loaded, and that nothing was where the input could not be
    // had; it stays as it was where no input was looked at (the archiver missing, or the
    // output refused before anything was read).
    const bool refused = outcome.status == ExitStatus::SaveFailed && outcome.cause.error == 0 &&
                         outcome.cause.text == outputIsInputText;
    if (outcome.status != ExitStatus::ArchiverUnavailable && !refused) {
        outcome.sizeShown = true;
        outcome.sizeText = FormatSizeText(outcome.inputSize);
    }
    if (outcome.Ok()) {
        LoadInputBytes(message.bytes.data(), message.bytes.size(), settings);
        if (settings.inputData == nullptr) {
            outcome.status = ExitStatus::InputUnreadable;
            outcome.cause.Record({}, ENOMEM);
        }
    }
    if (outcome.Ok()) {
        KeepCopy(settings, hooks.encodedBytes);
        const GenerateStatus written =
            hooks.image != nullptr
                ? WriteSymbolImage(settings, *hooks.image, fileOps, &outcome.cause)
                : WriteSymbolBitmap(settings, fileOps, &outcome.cause);
        outcome.status = ExitStatusOf(written);
    }

    FreeInputData(settings);
    settings.inputLength = 0;
    return outcome;
}

std::string FormatSizeText(std::uint64_t size) {
    if (size == 0) {
        return "サイズが取得できません";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%llu byte", static_cast<unsigned long long>(size));
    return text;
}
