#include "cli_options.h"

#include <cstddef>

namespace {

// Parses a decimal number from `first` to `last` inclusive; no sign, no blanks.
bool ParseNumber(std::string_view text, int first, int last, int& value) {
    if (text.empty() || text.size() > 3) {
        return false;
    }
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    if (number < first || number > last) {
        return false;
    }
    value = number;
    return true;
}

bool ParseLevel(std::string_view text, int& level) {
    constexpr std::string_view letters = "LMQH";
    if (text.size() != 1) {
        return false;
    }
    char letter = text[0];
    if (letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    const std::size_t index = letters.find(letter);
    if (index == std::string_view::npos) {
        return false;
    }
    level = static_cast<int>(index);
    return true;
}

bool ParseMask(std::string_view text, int& mask) {
    if (text == "auto") {
        mask = -1;
        return true;
    }
    return text.size() == 1 && ParseNumber(text, 0, 7, mask);
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted += '"';
    return quoted;
}

}  // namespace

const char* const cliUsageText =
    "使い方: vantrel-cli [-o FILE] [-l L|M|Q|H] [-v N] [-s N] [--mask auto|0..7] [--verify] "
    "[--lha] [-h] [-V] INPUT\n"
    "詳しい説明は vantrel-cli -h で表示されます。\n";

const char* const cliHelpText =
    "使い方: vantrel-cli [オプション] INPUT\n"
    "ファイル INPUT のバイト列をそのまま一つのＱＲコードに収め、モノクロ BMP "
    "ファイルに書き出します。\n"
    "\n"
    "  -o FILE           出力する BMP ファイル (既定: INPUT_QRCODE.bmp)\n"
    "  -l L|M|Q|H        誤り訂正レベル (既定: L)\n"
    "  -v N              型番 1〜40 の最小値 (既定: 1。データが収まらなければ自動で上げます)\n"
    "  -s N              モジュールの大きさ 1〜20 ピクセル (既定: 2)\n"
    "  --mask auto|0..7  マスクパターン (既定: auto。評価点の最も低いものを選びます)\n"
    "  --lha             LZH 書庫に圧縮してから収めます (Unlha32.dll が必要です)\n"
    "  --verify          書き出した BMP を読み戻して復号し、入力と一致するか確かめます\n"
    "  -h                この説明を表示します\n"
    "  -V                バージョンを表示します\n"
    "\n"
    "終了コード:\n"
    "  0   ＱＲコードを書き出しました\n"
    "  1   入力ファイルが見つからないか、読めません\n"
    "  2   ＱＲコードの容量をオーバーしています\n"
    "  3   ファイル保存に失敗しました\n"
    "  4   Unlha32.dll が認識できません\n"
    "  64  オプションの誤り\n"
    "  70  検証で読み戻したデータが入力と一致しません\n";

std::string DefaultOutputPath(const std::string& inputPath) {
    return inputPath + "_QRCODE.bmp";
}

CliAction ParseCliOptions(std::span<const std::string_view> args, CliOptions& options,
                          std::string& error) {
    bool help = false;
    bool showVersion = false;
    bool optionsEnded = false;
    int inputs = 0;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];

        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (++inputs > 1) {
                error = "入力ファイルは一つだけ指定してください: " + Quoted(arg);
                return CliAction::UsageError;
            }
            options.inputPath = std::string(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        // Flags without a value.
        if (arg == "-h") {
            help = true;
            continue;
        }
        if (arg == "-V") {
            showVersion = true;
            continue;
        }
        if (arg == "--verify") {
            options.verify = true;
            continue;
        }
        if (arg == "--lha") {
            options.lhaPacking = true;
            continue;
        }

        // Options with a value: "-l M" or "-lM"; "--mask 3" or "--mask=3".
        std::string_view name;
        std::string_view value;
        bool attached = false;
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            name = arg.substr(0, equals);
            if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
                attached = true;
            }
            if (name != "--mask") {
                error = "不明なオプションです: " + Quoted(arg);
                return CliAction::UsageError;
            }
        } else {
            name = arg.substr(0, 2);
            if (name != "-o" && name != "-l" && name != "-v" && name != "-s") {
                error = "不明なオプションです: " + Quoted(arg);
                return CliAction::UsageError;
            }
            if (arg.size() > 2) {
                value = arg.substr(2);
                attached = true;
            }
        }
        if (!attached) {
            if (i + 1 >= args.size()) {
                error = "オプション " + std::string(name) + " には値が必要です";
                return CliAction::UsageError;
            }
            value = args[++i];
        }

        bool valid = true;
        if (name == "-o") {
            valid = !value.empty();
            options.outputPath = std::string(value);
            if (!valid) {
                error = "出力ファイル名が空です";
            }
        } else if (name == "-l") {
            valid = ParseLevel(value, options.level);
            if (!valid) {
                error = "誤り訂正レベルは L, M, Q, H のいずれかです: " + Quoted(value);
            }
        } else if (name == "-v") {
            valid = ParseNumber(value, 1, 40, options.version);
            if (!valid) {
                error = "型番は 1 から 40 までの整数です: " + Quoted(value);
            }
        } else if (name == "-s") {
            valid = ParseNumber(value, 1, 20, options.moduleSize);
            if (!valid) {
                error = "モジュールの大きさは 1 から 20 までの整数です: " + Quoted(value);
            }
        } else {
            valid = ParseMask(value, options.maskPattern);
            if (!valid) {
                error = "マスクは auto か 0 から 7 までの整数です: " + Quoted(value);
            }
        }
        if (!valid) {
            return CliAction::UsageError;
        }
    }

    if (help) {
        return CliAction::ShowHelp;
    }
    if (showVersion) {
        return CliAction::ShowVersion;
    }
    if (inputs == 0) {
        error = "入力ファイルが指定されていません";
        return CliAction::UsageError;
    }
    if (options.inputPath.empty()) {
        error = "入力ファイル名が空です";
        return CliAction::UsageError;
    }
    return CliAction::Generate;
}
