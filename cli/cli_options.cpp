#include "cli_options.h"

#include <algorithm>
#include <cstddef>

#include "generate_settings.h"
#include "sheet_format.h"

namespace {

// Parses a decimal number from `first` to `last` inclusive; no sign, no blanks.
bool ParseNumber(std::string_view text, int first, int last, int& value) {
    if (text.empty() || text.size() > 5) {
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

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted += '"';
    return quoted;
}

// Stores a number from `first` to `last` in `field`, or says what it must be.
bool StoreNumber(std::string_view value, int first, int last, int& field, const char* rule,
                 std::string& error) {
    if (!ParseNumber(value, first, last, field)) {
        error = std::string(rule) + ": " + Quoted(value);
        return false;
    }
    return true;
}

bool StoreOutput(std::string_view value, CliOptions& options, std::string& error) {
    if (value.empty()) {
        error = "出力ファイル名が空です";
        return false;
    }
    options.outputPath = std::string(value);
    return true;
}

bool StoreLevel(std::string_view value, CliOptions& options, std::string& error) {
    constexpr std::string_view letters = levelLetters;
    const std::size_t index =
        value.size() == 1 ? letters.find(Upper(value[0])) : std::string_view::npos;
    if (index == std::string_view::npos) {
        error = "誤り訂正レベルは L, M, Q, H のいずれかです: " + Quoted(value);
        return false;
    }
    options.level = static_cast<int>(index);
    return true;
}

bool StoreVersion(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(value, 1, 40, options.version, "型番は 1 から 40 までの整数です", error);
}

bool StoreMaxVersion(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(value, 1, 40, options.maxVersion, "最大の型番は 1 から 40 までの整数です",
                       error);
}

bool StoreRecovery(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(value, 0, 16, options.recovery,
                       "回復用ＱＲコードの数は 0 から 16 までの整数です", error);
}

bool StoreSize(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(value, 1, 20, options.moduleSize,
                       "モジュールの大きさは 1 から 20 までの整数です", error);
}

bool StoreMargin(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(value, 0, 40, options.margin, "余白は 0 から 40 までのモジュール数です",
                       error);
}

bool StoreType(std::string_view value, CliOptions& options, std::string& error) {
    for (const ImageTypeName& name : imageTypeNames) {
        if (SameIgnoringCase(value, name.name)) {
            options.type = name.type;
            options.typeGiven = true;
            return true;
        }
    }
    error = "出力形式は BMP, PNG, SVG, UTF8, ANSI のいずれかです: " + Quoted(value);
    return false;
}

bool StoreDpi(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(value, 1, 10000, options.dpi, "解像度は 1 から 10000 までの整数 (dpi) です",
                       error);
}

bool StoreMask(std::string_view value, CliOptions& options, std::string& error) {
    if (value == "auto") {
        options.maskPattern = -1;
        return true;
    }
    if (value.size() != 1 || !ParseNumber(value, 0, 7, options.maskPattern)) {
        error = "マスクは auto か 0 から 7 までの整数です: " + Quoted(value);
        return false;
    }
    return true;
}

bool StoreName(std::string_view value, CliOptions& options, std::string& error) {
    if (!IsPlainMemberName(value)) {
        error =
            "書庫に収める名前には / や \" を含まないファイル名を指定してください: " + Quoted(value);
        return false;
    }
    options.memberName = std::string(value);
    return true;
}

// A flag: the option sets its field.
template <bool CliOptions::*field>
bool SetFlag(std::string_view, CliOptions& options, std::string&) {
    options.*field = true;
    return true;
}

bool StoreSheet(std::string_view value, CliOptions& options, std::string& error) {
    SheetFormat format = SheetFormat::Pdf;
    if (!SheetFormatFor(value, format)) {
        error =
            "印刷用シートのファイル名は .pdf, .png, .svg のいずれかで終わります: " + Quoted(value);
        return false;
    }
    options.sheetPath = std::string(value);
    return true;
}

bool StorePaper(std::string_view value, CliOptions& options, std::string& error) {
    if (SameIgnoringCase(value, "a4")) {
        options.paper = Paper::A4;
    } else if (SameIgnoringCase(value, "letter")) {
        options.paper = Paper::Letter;
    } else {
        error = "用紙は a4 か letter です: " + Quoted(value);
        return false;
    }
    options.paperGiven = true;
    return true;
}

// A line of the sheet's heading; longer ones would not fit the page.
constexpr std::size_t longestNote = 200;

bool StoreNote(std::string_view value, CliOptions& options, std::string& error) {
    if (value.size() > longestNote) {
        error = "--note は " + std::to_string(longestNote) + " バイトまでです (" +
                std::to_string(value.size()) + " バイト)";
        return false;
    }
    options.note = std::string(value);
    options.noteGiven = true;
    return true;
}

constexpr CliOptionRow optionTable[] = {
    {'o', "output", "FILE",
     "出力先。- は標準出力 (既定: INPUT_QRCODE.bmp など。標準入力と UTF8, ANSI は標準出力)",
     StoreOutput},
    {'t', "type", "TYPE",
     "出力形式 BMP|PNG|SVG|UTF8|ANSI (既定: -o の拡張子 .png/.svg から決め、ほかは BMP)",
     StoreType},
    {'l', "level", "L|M|Q|H", "誤り訂正レベル (既定: L)", StoreLevel},
    {'v', "symversion", "N", "型番 1〜40 の最小値 (既定: 1。データが収まらなければ自動で上げます)",
     StoreVersion},
    {'s', "size", "N", "モジュールの大きさ 1〜20 ピクセル (既定: 2)", StoreSize},
    {'m', "margin", "N", "余白 (クワイエットゾーン) 0〜40 モジュール (既定: 4)", StoreMargin},
    {'\0', "dpi", "N", "画像に記録する解像度 1〜10000 dpi (PNG, BMP。SVG は mm 単位の寸法)",
     StoreDpi},
    {'\0', "mask", "auto|0..7", "マスクパターン (既定: auto。評価点の最も低いものを選びます)",
     StoreMask},
    {'\0', "lha", "", "LZH 書庫に圧縮してから収めます (Unlha32.dll が必要です)",
     SetFlag<&CliOptions::lhaPacking>},
    {'\0', "name", "NAME", "標準入力を --lha で収めるときの書庫の中の名前 (既定: stdin)",
     StoreName},
    {'\0', "verify", "", "書き出した BMP か PNG を読み戻して復号し、入力と一致するか確かめます",
     SetFlag<&CliOptions::verify>},
    {'d', "restore", "",
     "画像 IMAGE... のＱＲコードから元のファイルを復元します (書庫なら中のファイルを取り出します)",
     SetFlag<&CliOptions::restore>},
    {'\0', "force", "", "復元で既存のファイルを置き換えます", SetFlag<&CliOptions::force>},
    {'\0', "raw", "", "復元でＱＲコードのバイト列をそのまま書き出します (書庫を展開しません)",
     SetFlag<&CliOptions::raw>},
    {'\0', "ignore-parity", "",
     "復元で、パリティが合わない連結の組も位置と総数が揃っていれば連結します",
     SetFlag<&CliOptions::ignoreParity>},
    {'\0', "info", "",
     "画像 IMAGE... の中身 (ＱＲコード、連結の位置、型とレベル、ファイルの名前・大きさ・日時) "
     "を表示します。何も書き出しません",
     SetFlag<&CliOptions::info>},
    {'\0', "dry-run", "", "-d --dry-run は --info と同じです", SetFlag<&CliOptions::info>},
    {'\0', "json", "", "復元と --info の結果を JSON の一行で標準出力に書き出します",
     SetFlag<&CliOptions::json>},
    {'\0', "split", "",
     "一つに収まらなければ最大 16 個のＱＲコードに分けて連結します (OUTPUT-01.bmp から番号付き)",
     SetFlag<&CliOptions::split>},
    {'\0', "sheet", "FILE", "--split のＱＲコードを印刷用に並べて書き出します (.pdf, .png, .svg)",
     StoreSheet},
    {'\0', "paper", "a4|letter", "--sheet の用紙 (既定: a4)", StorePaper},
    {'\0', "recovery", "K",
     "--split の組に回復用ＱＲコードを K 枚 (0〜16) 加え、どの K 枚が欠けても復元できるように"
     "します (既定: 0。--sheet では 2)",
     StoreRecovery},
    {'\0', "max-version", "N",
     "--split の型番の最大 1〜40。小さいほど読み取りやすく枚数は増えます (既定: 40。--sheet では "
     "300 dpi のスキャンで確実に読める型)",
     StoreMaxVersion},
    {'\0', "note", "TEXT", "--sheet の見出しに添える一行のメモ (200 バイトまで)", StoreNote},
    {'h', "help", "", "この説明を表示します", SetFlag<&CliOptions::help>},
    {'V', "version", "", "プログラム名とバージョンを表示します", SetFlag<&CliOptions::showVersion>},
};

struct ExitStatusRow {
    int code;
    std::string_view meaning;
};

constexpr ExitStatusRow exitStatusTable[] = {
    {0, "ＱＲコードを書き出しました (復元では、ファイルを復元しました)"},
    {1, "入力ファイル (復元では画像) が見つからないか、読めないか、空です"},
    {2, "ＱＲコードの容量をオーバーしています"},
    {3, "ファイル保存に失敗しました"},
    {4, "Unlha32.dll が認識できません"},
    {64, "オプションの誤り (ファイルには触れません)"},
    {65,
     "復元: "
     "ＱＲコードの中の書庫が壊れているか、ファイル一つになりません。連結の組が揃わないか混ざってい"
     "ます"},
    {66, "復元: 画像にＱＲコードが見つかりません"},
    {69,
     "復元と --verify のモジュール vantrel_restore.so (--sheet では vantrel_sheet.so) "
     "を読み込めません"},
    {70, "検証で読み戻したデータが入力と一致しません"},
    {73, "復元: 出力ファイルがすでに存在します (--force で置き換えます)"},
};

const CliOptionRow* FindShort(char name) {
    for (const CliOptionRow& row : optionTable) {
        if (row.shortName != '\0' && row.shortName == name) {
            return &row;
        }
    }
    return nullptr;
}

const CliOptionRow* FindLong(std::string_view name) {
    for (const CliOptionRow& row : optionTable) {
        if (row.longName == name) {
            return &row;
        }
    }
    return nullptr;
}

// A restore takes one or more images; the encoding options mean nothing to it.
bool CheckRestoreCombination(const CliOptions& options, std::string& error) {
    if (options.info && (!options.outputPath.empty() || options.force)) {
        error = "-o と --force は --info と一緒には使えません (--info は何も書き出しません)";
        return false;
    }
    if (options.json && options.outputPath == "-") {
        error = "--json は -o - と一緒には使えません (どちらも標準出力です)";
        return false;
    }
    if (options.operands.empty()) {
        error = "復元する画像が指定されていません";
        return false;
    }
    if (std::find(options.operands.begin(), options.operands.end(), "") != options.operands.end()) {
        error = "画像のファイル名が空です";
        return false;
    }
    if (options.lhaPacking || options.verify || !options.memberName.empty()) {
        error = "--lha, --verify, --name は復元 (-d, --restore) と一緒には使えません";
        return false;
    }
    if (options.split || !options.sheetPath.empty() || options.paperGiven || options.noteGiven) {
        error = "--split, --sheet, --paper, --note は復元 (-d, --restore) と一緒には使えません";
        return false;
    }
    if (options.recovery >= 0 || options.maxVersion > 0) {
        error = "--recovery と --max-version は復元 (-d, --restore) と一緒には使えません";
        return false;
    }
    return true;
}

// A set is several files, so it needs file names; a sheet and its paper belong to a set.
bool CheckSplitCombination(const CliOptions& options, std::string& error) {
    if (!options.split) {
        if (!options.sheetPath.empty() || options.paperGiven || options.noteGiven) {
            error = "--sheet, --paper, --note は --split と一緒に使います";
            return false;
        }
        if (options.recovery >= 0 || options.maxVersion > 0) {
            error = "--recovery と --max-version は --split と一緒に使います";
            return false;
        }
        return true;
    }
    if (options.noteGiven && options.sheetPath.empty()) {
        error = "--note は --sheet の見出しに添えるものです (--sheet FILE を指定)";
        return false;
    }
    if (options.maxVersion > 0 && options.version > options.maxVersion) {
        error = "-v の型番 " + std::to_string(options.version) + " が --max-version の " +
                std::to_string(options.maxVersion) + " を超えています";
        return false;
    }
    if (IsTextType(options.type) || OutputPathFor(options) == standardStream) {
        error =
            "--split は画像ファイル (BMP, PNG, SVG) に書き出すときだけ使えます (-o で名前を指定)";
        return false;
    }
    return true;
}

// The checks that concern the options together, once all are read.
bool CheckCombination(CliOptions& options, std::string& error) {
    options.restore = options.restore || options.info;
    if (options.restore) {
        return CheckRestoreCombination(options, error);
    }
    if (options.json) {
        error = "--json は復元 (-d) と --info のときだけ使えます";
        return false;
    }
    if (options.force || options.raw || options.ignoreParity) {
        error = "--force、--raw と --ignore-parity は復元 (-d, --restore) のときだけ使えます";
        return false;
    }
    if (options.operands.empty()) {
        error = "入力ファイルが指定されていません";
        return false;
    }
    if (options.operands.size() > 1) {
        error = "入力ファイルは一つだけ指定してください: " + Quoted(options.operands[1]);
        return false;
    }
    options.inputPath = options.operands.front();
    if (options.inputPath.empty()) {
        error = "入力ファイル名が空です";
        return false;
    }
    if (!options.typeGiven) {
        const std::string& out = options.outputPath;
        for (const ImageType type : {ImageType::Png, ImageType::Svg}) {
            const std::string_view extension = NameOf(type).extension;
            if (out.size() > extension.size() &&
                SameIgnoringCase(std::string_view(out).substr(out.size() - extension.size()),
                                 extension)) {
                options.type = type;
            }
        }
    }
    if (!options.memberName.empty() &&
        (!options.lhaPacking || options.inputPath != standardStream)) {
        error = "--name は標準入力 (-) を --lha で収めるときだけ使えます";
        return false;
    }
    // The check reads the written file back as an image.
    if (options.verify && ((options.type != ImageType::Bmp && options.type != ImageType::Png) ||
                           OutputPathFor(options) == standardStream)) {
        error = "--verify は BMP か PNG のファイルに書き出すときだけ使えます";
        return false;
    }
    return CheckSplitCombination(options, error);
}

}  // namespace

std::span<const CliOptionRow> CliOptionTable() {
    return optionTable;
}

const char* const cliUsageText =
    "使い方: vantrel-cli [オプション] INPUT   (INPUT が - なら標準入力)\n"
    "        vantrel-cli -d [-o OUT] [--force] [--raw] [--ignore-parity] IMAGE...\n"
    "詳しい説明は vantrel-cli --help で表示されます。\n";

std::string CliHelpText() {
    std::string text =
        "使い方: vantrel-cli [オプション] INPUT\n"
        "ファイル INPUT のバイト列をそのまま一つのＱＲコードに収め、画像 (BMP, PNG, SVG) "
        "または端末の文字 (UTF8, ANSI) で書き出します。\n"
        "INPUT が - のときは標準入力を読み、-o がなければ標準出力に書き出します。\n"
        "\n"
        "       vantrel-cli -d [-o OUT] [--force] [--raw] [--ignore-parity] IMAGE...\n"
        "画像 (PNG, JPEG, BMP, PNM, TIFF など。- は標準入力) のＱＲコードを読み、元のファイルを"
        "画像と同じフォルダーに復元します。\n"
        "LZH 書庫なら中のファイルを CRC を確かめて取り出し、その名前と日時で書き出します。"
        "そうでなければ、画像の名前から _QRCODE.bmp などを除いた名前で書き出します。\n"
        "既存のファイルは --force がなければ置き換えません。-o - は標準出力に書き出します。\n"
        "\n";
    std::vector<std::string> names;
    std::size_t width = 0;
    for (const CliOptionRow& row : optionTable) {
        std::string name = row.shortName != '\0' ? std::string{'-', row.shortName} + ", " : "    ";
        name += "--";
        name += row.longName;
        if (!row.valueName.empty()) {
            name += ' ';
            name += row.valueName;
        }
        width = std::max(width, name.size());
        names.push_back(std::move(name));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += "  " + names[i] + std::string(width + 2 - names[i].size(), ' ');
        text += optionTable[i].help;
        text += '\n';
    }
    text += "\n終了コード:\n";
    for (const ExitStatusRow& row : exitStatusTable) {
        const std::string code = std::to_string(row.code);
        text += "  " + code + std::string(4 - code.size(), ' ');
        text += row.meaning;
        text += '\n';
    }
    return text;
}

std::string DefaultOutputPath(const std::string& inputPath) {
    return inputPath + "_QRCODE.bmp";
}

std::string OutputPathFor(const CliOptions& options) {
    if (!options.outputPath.empty()) {
        return options.outputPath;
    }
    if (options.inputPath == standardStream || IsTextType(options.type)) {
        return std::string(standardStream);
    }
    return options.inputPath + "_QRCODE" + std::string(NameOf(options.type).extension);
}

bool IsPlainMemberName(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of("/\"") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

CliAction ParseCliOptions(std::span<const std::string_view> args, CliOptions& options,
                          std::string& error) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        // The value of an option that takes one: attached, or the next argument.
        const auto valueOf = [&](const CliOptionRow& row, std::string_view attached,
                                 bool hasAttached, std::string_view& value) {
            if (hasAttached) {
                value = attached;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = "オプション --" + std::string(row.longName) + " には値が必要です";
                return false;
            }
            value = args[++i];
            return true;
        };

        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            const std::string_view name = arg.substr(2, equals - 2);
            const CliOptionRow* row = FindLong(name);
            if (row == nullptr) {
                error = "不明なオプションです: " + Quoted(arg);
                return CliAction::UsageError;
            }
            const bool hasAttached = equals != std::string_view::npos;
            std::string_view value;
            if (row->valueName.empty()) {
                if (hasAttached) {
                    error = "オプション --" + std::string(row->longName) + " は値を取りません";
                    return CliAction::UsageError;
                }
            } else if (!valueOf(*row, hasAttached ? arg.substr(equals + 1) : std::string_view{},
                                hasAttached, value)) {
                return CliAction::UsageError;
            }
            if (!row->store(value, options, error)) {
                return CliAction::UsageError;
            }
            continue;
        }

        // Short options, grouped: flags one after another, and the first
        // option that takes a value takes the rest of the argument.
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const CliOptionRow* row = FindShort(arg[at]);
            if (row == nullptr) {
                error = "不明なオプションです: " + Quoted(std::string{'-', arg[at]});
                return CliAction::UsageError;
            }
            std::string_view value;
            const bool takesValue = !row->valueName.empty();
            if (takesValue && !valueOf(*row, arg.substr(at + 1), at + 1 < arg.size(), value)) {
                return CliAction::UsageError;
            }
            if (!row->store(value, options, error)) {
                return CliAction::UsageError;
            }
            if (takesValue) {
                break;
            }
        }
    }

    if (options.help) {
        return CliAction::ShowHelp;
    }
    if (options.showVersion) {
        return CliAction::ShowVersion;
    }
    if (!CheckCombination(options, error)) {
        return CliAction::UsageError;
    }
    return options.restore ? CliAction::Restore : CliAction::Generate;
}
