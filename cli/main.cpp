// vantrel-cli: the generate command of the dialog, run from a shell.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "capacity_hint.h"
#include "cli_options.h"
#include "generate_command.h"
#include "generate_settings.h"
#include "load_input_file.h"
#include "member_extraction.h"
#include "restore_command.h"
#include "restore_module.h"
#include "symbol_check.h"
#include "whole_file.h"

namespace {

// Exit codes beyond the GenerateStatus values 0 to 4 (sysexits.h).
constexpr int exitUsage = 64;      // EX_USAGE
constexpr int exitMismatch = 70;   // EX_SOFTWARE: the written symbol reads back wrong
constexpr int exitNoChecker = 69;  // EX_UNAVAILABLE: the symbol could not be checked

// What a restore of the written symbol must give back: the bytes encoded, or
// the input file itself when it was packed into an archive.
std::vector<std::uint8_t> ExpectedRestore(const CliOptions& options,
                                          const std::vector<std::uint8_t>& encoded) {
    std::vector<std::uint8_t> input;
    if (!options.lhaPacking) {
        return encoded;
    }
    return ReadWholeFile(options.inputPath, maxMemberBytes, input) ? input
                                                                   : std::vector<std::uint8_t>{};
}

int Generate(const CliOptions& options) {
    GenerateSettings& settings = generateSettings;
    settings.level = options.level;
    settings.version = options.version;
    settings.maskPattern = options.maskPattern;
    settings.moduleSize = options.moduleSize;
    settings.outputPath = OutputPathFor(options);

    std::vector<std::uint8_t> encoded;
    GenerateHooks hooks;
    if (options.verify) {
        encoded.reserve(largestSymbolInput);
        hooks.encodedBytes = &encoded;
    }
    const GenerateOutcome outcome =
        RunGenerateCommand(settings, options.inputPath, options.lhaPacking, hooks);

    if (outcome.status != Ok) {
        std::fprintf(stderr, "%s\n", ClosingMessage(outcome.status, settings.version).c_str());
        if (outcome.status == CapacityExceeded) {
            std::fprintf(
                stderr, "%s\n",
                CapacityHint(outcome.inputSize, options.level, options.lhaPacking).c_str());
        }
        return outcome.status;
    }

    if (options.verify) {
        switch (CheckSymbolFile(settings.outputPath, ExpectedRestore(options, encoded),
                                options.lhaPacking)) {
            case SymbolCheck::Match:
                break;
            case SymbolCheck::Mismatch:
                std::fprintf(stderr,
                             "検証に失敗しました: %s から読み取ったデータが入力と一致しません\n",
                             settings.outputPath.c_str());
                return exitMismatch;
            case SymbolCheck::Unreadable:
                std::fprintf(stderr, "検証に失敗しました: %s からＱＲコードを読み取れません\n",
                             settings.outputPath.c_str());
                return exitMismatch;
            case SymbolCheck::ModuleMissing:
                std::fprintf(stderr, "検証できません: 検証モジュール %s.so を読み込めません\n",
                             restoreModuleName);
                return exitNoChecker;
        }
    }
    std::printf("%s\n", ClosingMessage(Ok, settings.version).c_str());
    return Ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CliOptions options;
    std::string error;
    switch (ParseCliOptions(args, options, error)) {
        case CliAction::ShowHelp:
            std::fputs(CliHelpText().c_str(), stdout);
            return 0;
        case CliAction::ShowVersion:
            std::puts("vantrel-cli " VANTREL_VERSION
                      " - ファイルのバイト列を一つのＱＲコードに収めます");
            return 0;
        case CliAction::UsageError:
            std::fprintf(stderr, "vantrel-cli: %s\n%s", error.c_str(), cliUsageText);
            return exitUsage;
        case CliAction::Restore:
            return RunRestore({options.operands, options.outputPath, options.force, options.raw});
        case CliAction::Generate:
            break;
    }
    return Generate(options);
}
