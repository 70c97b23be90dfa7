// Fuzzes the option parser of vantrel-cli with any argument list: the input
// split at NUL bytes, one argument each.
//
// Checked: no crash, no leak; a generate request always carries values the
// generate command accepts (level 0 to 3, version 1 to 40, module size 1 to
// 20, mask -1 to 7, margin 0 to 40, dpi 0 to 10000, an input path and a place
// for the image, which --verify can read back); a restore request names its images; a usage error
// always says what is wrong; and the same arguments always give the same answer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli_options.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "option parser invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(input), size);
    std::vector<std::string_view> args;
    std::size_t start = 0;
    while (start <= text.size() && args.size() < 64) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    CliOptions options;
    std::string error;
    const CliAction action = ParseCliOptions(args, options, error);

    CliOptions again;
    std::string againError;
    if (ParseCliOptions(args, again, againError) != action || againError != error ||
        again.inputPath != options.inputPath || again.outputPath != options.outputPath) {
        Fail("the same arguments gave another answer");
    }

    switch (action) {
        case CliAction::Generate:
            if (options.level < 0 || options.level > 3 || options.version < 1 ||
                options.version > 40 || options.moduleSize < 1 || options.moduleSize > 20 ||
                options.maskPattern < -1 || options.maskPattern > 7 || options.margin < 0 ||
                options.margin > 40 || options.dpi < 0 || options.dpi > 10000) {
                Fail("a generate request with a value out of range");
            }
            if (OutputPathFor(options).empty() ||
                (options.verify && OutputPathFor(options) == standardStream)) {
                Fail("a generate request without a place for its image");
            }
            if (options.inputPath.empty()) {
                Fail("a generate request without an input");
            }
            break;
        case CliAction::Restore:
            // Several images with one -o are the symbols of one set.
            if (options.operands.empty() ||
                std::find(options.operands.begin(), options.operands.end(), "") !=
                    options.operands.end()) {
                Fail("a restore request without an image name");
            }
            break;
        case CliAction::UsageError:
            if (error.empty()) {
                Fail("a usage error without a message");
            }
            break;
        case CliAction::ShowHelp:
        case CliAction::ShowVersion:
            break;
    }
    return 0;
}
