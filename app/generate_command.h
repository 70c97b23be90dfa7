// The generate command without its dialog: packing, loading, encoding and
// writing one symbol. The dialog and the command-line tool both run it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command_result.h"
#include "encode_input.h"
#include "failure_cause.h"
#include "generate_settings.h"
#include "translated_text.h"

// What the command gave: its status and cause, and what the dialog shows besides.
struct GenerateOutcome : CommandResult {
    bool showMessage = true;      // false only when the guard against a held input stopped it
    bool sizeShown = false;       // the size text is to be replaced by sizeText
    std::uint64_t inputSize = 0;  // size of what was loaded (the archive's when packed)
    std::string sizeText;  // "%u byte" or "サイズが取得できません", when sizeShown
};

// Runs the command for the settings already taken from the user (level,
// version, moduleSize, maskPattern and outputPath set). With lhaPacking the
// input is first packed into a temporary LZH archive in a private folder,
// which is removed again with everything in it.
GenerateOutcome RunGenerateCommand(GenerateSettings& settings, const std::string& inputPath,
                                   bool lhaPacking);

class FileOps;
struct ImageRequest;

// What the command-line tool and the tests add to a command; all optional.
struct GenerateHooks {
    // Packs the input instead of PackInputFile, under the same contract.
    GenerateStatus (*packInput)(const std::string& inputPath, const std::string& folder,
                                std::string& archivePath, FailureCause& cause) = nullptr;
    // The file calls of loading and writing; null: the operating system's.
    FileOps* fileOps = nullptr;
    // Receives a copy of the bytes handed to the encoder (the archive's when
    // packed), for checking the written symbol afterwards. Reserve
    // largestSymbolInput bytes beforehand so that the copy cannot fail.
    std::vector<std::uint8_t>* encodedBytes = nullptr;
    // The input when it is not the file inputPath (standard input, a pipe, the words of
    // --text), with the member name of a streamed input packed.
    const EncodeInput* input = nullptr;
    // Receives what reading the input gave (sizes, the file it came from); with keepOriginal
    // and packing also the packed file's bytes.
    InputMessage* message = nullptr;
    bool keepOriginal = false;
    // The image's type, margin, resolution and destination (WriteSymbolImage);
    // null: the BMP file at outputPath.
    const ImageRequest* image = nullptr;
};

GenerateOutcome RunGenerateCommand(GenerateSettings& settings, const std::string& inputPath,
                                   bool lhaPacking, const GenerateHooks& hooks);

// The size text of the dialog: "%u byte", or "サイズが取得できません" for a size of
// 0 or one that cannot be had.
std::string FormatSizeText(std::uint64_t size);
