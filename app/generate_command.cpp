#include "generate_command.h"

#include <cstdio>

#include "file_ops.h"
#include "input_packing.h"
#include "load_input_file.h"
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

    // Packing: from here on the temporary archive is the input.
    std::string loadPath = inputPath;
    std::string archivePath;
    if (lhaPacking) {
        const auto pack = hooks.packInput != nullptr ? hooks.packInput : PackInputFile;
        outcome.status = pack(inputPath, archivePath);
        if (outcome.status == Ok) {
            loadPath = archivePath;
        } else {
            archivePath.clear();  // the packer leaves no file when it fails
        }
    }

    if (outcome.status == Ok) {
        const std::uint64_t size =
            hooks.inputBytes != nullptr && !lhaPacking
                ? LoadInputBytes(hooks.inputBytes->data(), hooks.inputBytes->size(), settings)
                : LoadInputFile(loadPath, 0, settings, fileOps);
        // The archive is deleted whatever the load gave; never the user's own file.
        if (!archivePath.empty() && archivePath != inputPath) {
            std::remove(archivePath.c_str());
        }
        outcome.inputSize = size;
        outcome.sizeShown = true;
        outcome.sizeText = FormatSizeText(size);

        if (settings.inputData != nullptr) {
            KeepCopy(settings, hooks.encodedBytes);
            outcome.status = hooks.image != nullptr
                                 ? WriteSymbolImage(settings, *hooks.image, fileOps)
                                 : WriteSymbolBitmap(settings, fileOps);
        } else if (size > largestSymbolInput) {
            outcome.status = CapacityExceeded;  // too large for any symbol; never loaded
        } else {
            outcome.status = InputUnreadable;
        }
    } else if (outcome.status != ArchiverUnavailable) {
        // The archiver ran but left no archive to load.
        outcome.sizeShown = true;
        outcome.sizeText = FormatSizeText(0);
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
