#include "generate_command.h"

#include <cstdio>

#include "file_ops.h"
#include "file_size_limit.h"
#include "input_file.h"
#include "input_packing.h"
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

// Loads the input, packed first when asked, into settings.inputData: the bytes
// already read when `streamed`. Returns Ok or the status that ends the
// command; the size is that of what was loaded.
GenerateStatus LoadForEncoding(GenerateSettings& settings, InputFile& input,
                               const std::string& inputPath, bool lhaPacking, bool streamed,
                               const GenerateHooks& hooks, FileOps& fileOps,
                               GenerateOutcome& outcome) {
    if (streamed) {
        outcome.inputSize =
            LoadInputBytes(hooks.inputBytes->data(), hooks.inputBytes->size(), settings);
        if (hooks.inputBytes->empty()) {
            outcome.cause.RecordText(inputPath, emptyInputText);
        }
    } else if (!lhaPacking) {
        outcome.inputSize = LoadOpenInput(input, inputPath, settings, outcome.cause);
    } else {
        // An archive of nothing would still make a symbol; an empty input
        // is refused with packing as without it.
        if (input.Size() == 0) {
            outcome.cause.RecordText(inputPath, emptyInputText);
            return GenerateStatus::InputUnreadable;
        }
        input.Close();
        // The archive lives in a folder of its own that no other user can
        // look into, and goes with everything in it when this scope ends.
        PrivateFolder folder;
        if (!folder.Create(outcome.cause)) {
            return GenerateStatus::SaveFailed;
        }
        // Handed over through the folder's descriptor, a path no other user can redirect.
        std::string archivePath;
        const GenerateStatus packed =
            hooks.packInput != nullptr
                ? hooks.packInput(inputPath, folder.heldPath(), archivePath, outcome.cause)
                : PackInputFile(inputPath, folder.heldPath(), archivePath, outcome.cause);
        if (packed == GenerateStatus::Ok) {
            outcome.inputSize = LoadInputFile(archivePath, 0, settings, fileOps, outcome.cause);
        }
        outcome.cause.path = folder.Shown(outcome.cause.path);
        if (packed != GenerateStatus::Ok) {
            return packed;
        }
    }
    outcome.sizeShown = true;
    outcome.sizeText = FormatSizeText(outcome.inputSize);
    if (settings.inputData != nullptr) {
        return GenerateStatus::Ok;
    }
    return outcome.inputSize > largestSymbolInput ? GenerateStatus::CapacityExceeded
                                                  : GenerateStatus::InputUnreadable;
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

    // Bytes already read stand for the file; a file is opened here once, to
    // know it before anything is written.
    InputFile input(fileOps);
    const bool streamed = hooks.inputBytes != nullptr && !lhaPacking;
    if (!streamed && !input.Open(inputPath.c_str(), &outcome.cause)) {
        if (input.notRegular()) {
            outcome.cause.RecordText(inputPath, notARegularFileText);
        }
        outcome.status = GenerateStatus::InputUnreadable;
        outcome.sizeShown = true;
        outcome.sizeText = FormatSizeText(0);
    } else if (!streamed && (hooks.image == nullptr || hooks.image->descriptor < 0) &&
               input.SameFileAs(settings.outputPath.c_str())) {
        // Writing the symbol there would replace the user's file with it.
        outcome.cause.RecordText(settings.outputPath, outputIsInputText);
        outcome.status = GenerateStatus::SaveFailed;
    } else {
        outcome.status = LoadForEncoding(settings, input, inputPath, lhaPacking, streamed, hooks,
                                         fileOps, outcome);
        if (outcome.status == GenerateStatus::Ok) {
            KeepCopy(settings, hooks.encodedBytes);
            outcome.status = hooks.image != nullptr
                                 ? WriteSymbolImage(settings, *hooks.image, fileOps, &outcome.cause)
                                 : WriteSymbolBitmap(settings, fileOps, &outcome.cause);
        } else if (outcome.status != GenerateStatus::ArchiverUnavailable && !outcome.sizeShown) {
            // The archiver ran but left no archive to load.
            outcome.sizeShown = true;
            outcome.sizeText = FormatSizeText(0);
        }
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
