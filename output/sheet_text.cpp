#include "sheet_text.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char levelLetters[] = "LMQH";

// Digits in groups of three, as the sheet shows sizes: 47,216.
std::string Grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string LocalDate(std::time_t when) {
    std::tm parts{};
    char text[32] = "";
    if (localtime_r(&when, &parts) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    }
    return text;
}

// Each sentence in both languages, joined as the set needs them.
struct Words {
    const char* bytes;         // after a size
    const char* archive;       // before the archive's size
    const char* made;          // before the date
    const char* symbols;       // "%d symbols (level %c, version %d)"
    const char* recovery;      // " + %d recovery symbols"
    const char* digest;        // before the SHA-256
    const char* note;          // before the note
    const char* withVantrel;   // the paragraph's sentences
    const char* readOne;       // without Vantrel, one symbol
    const char* readAll;       // without Vantrel, several
    const char* extract;       // packed
    const char* check;         // the SHA-256
    const char* recoveryHelp;  // recovery symbols: "%d" how many may be lost
    const char* page;          // "Page %d of %d    module %.2f mm"
};

constexpr Words english = {
    " bytes",
    " (LZH archive ",
    "Made ",
    "%d symbols (level %c, version %d)",
    " + %d recovery symbols",
    "SHA-256 of the file: ",
    "Note: ",
    "To restore: give a scan or photo of these pages, or the symbols' own images, in any order "
    "to vantrel-cli -d (vantrel-cli --restore).",
    " Without Vantrel: read the symbol with a QR Code reader that gives its raw bytes (e.g. "
    "zbarimg --raw -Sbinary IMAGE > FILE).",
    " Without Vantrel: read each symbol with a QR Code reader that gives its raw bytes (e.g. "
    "zbarimg --raw -Sbinary IMAGE) and join the bytes in the order of the labels (1, 2, 3, ...).",
    " The bytes are an LZH archive: extract the file with an LZH extractor (lhasa, bsdtar, "
    "7-Zip).",
    " sha256sum FILE then shows the SHA-256 above.",
    " Symbols labelled R1, R2, ... are recovery symbols: with them any %d of the symbols may be "
    "missing or unreadable (Vantrel's doc/FORMAT.md describes them).",
    "Page %d of %d    module %.2f mm",
};

constexpr Words japanese = {
    " バイト",
    " (LZH 書庫 ",
    "作成 ",
    "%d 枚 (レベル %c, %d 型)",
    " + 回復用 %d 枚",
    "元のファイルの SHA-256: ",
    "メモ: ",
    "復元するには、この紙のスキャンか写真、または各シンボルの画像を順不同で vantrel-cli -d "
    "(vantrel-cli --restore) に渡します。",
    "Vantrel がなくても、バイト列をそのまま返す QR コード読み取りソフト (例: zbarimg --raw "
    "-Sbinary 画像 > ファイル) でシンボルを読めば元のファイルになります。",
    "Vantrel がなくても、バイト列をそのまま返す QR コード読み取りソフト (例: zbarimg --raw "
    "-Sbinary 画像) で各シンボルを読み、ラベルの番号 1, 2, 3 … の順につなげれば元に戻ります。",
    "つなげたものは LZH 書庫なので、LZH の展開ソフト (lhasa、bsdtar、7-Zip など) "
    "でファイルを取り出します。",
    "取り出したファイルは sha256sum で上の SHA-256 と照らし合わせられます。",
    "R1、R2 … のラベルのシンボルは回復用で、どの %d 枚が欠けても読めなくても復元できます "
    "(Vantrel の doc/FORMAT.md に説明があります)。",
    "%d / %d ページ    モジュール %.2f mm",
};

template <typename... Values>
std::string Formatted(const char* format, Values... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

std::string SheetLabel(std::int32_t position, std::int32_t count, bool recovery) {
    return Formatted(recovery ? "R%d / %d" : "%d / %d", position, count);
}

SheetLanguage SheetLanguageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            const std::string locale(value);
            return locale.rfind("ja", 0) == 0 ? SheetLanguage::Japanese : SheetLanguage::English;
        }
    }
    return SheetLanguage::English;
}

SheetTexts SheetTextsFor(const SheetFacts& facts, std::int32_t pages, double moduleMm) {
    const Words& w = facts.language == SheetLanguage::Japanese ? japanese : english;
    SheetTexts texts;
    texts.heading[0] = facts.fileName + " — " + Grouped(facts.fileSize) + w.bytes;
    if (facts.packed) {
        texts.heading[0] += w.archive + Grouped(facts.archiveSize) + w.bytes + ")";
    }
    texts.heading[1] =
        w.made + LocalDate(facts.created) + "    " +
        Formatted(w.symbols, facts.dataCount, levelLetters[facts.level & 3], facts.version);
    if (facts.recoveryCount > 0) {
        texts.heading[1] += Formatted(w.recovery, facts.recoveryCount);
    }
    texts.heading[2] = w.digest + facts.sha256;
    texts.heading[3] = facts.note.empty() ? std::string() : w.note + facts.note;

    texts.paragraph = w.withVantrel;
    texts.paragraph += facts.dataCount == 1 ? w.readOne : w.readAll;
    if (facts.packed) {
        texts.paragraph += w.extract;
    }
    texts.paragraph += w.check;
    if (facts.recoveryCount > 0) {
        texts.paragraph += Formatted(w.recoveryHelp, facts.recoveryCount);
    }

    for (std::int32_t page = 1; page <= pages; ++page) {
        texts.footers.push_back(Formatted(w.page, page, pages, moduleMm));
    }
    return texts;
}
