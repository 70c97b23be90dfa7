/*
 * Turns the facts about a symbol set into the finished strings a sheet shows, without drawing or
 * measuring anything itself. SheetTextsFor expects the counts and the SHA-256 in its SheetFacts to
 * be filled in already, and the page count and module size to be settled, since the footers state
 * both. SheetLabel stands apart: it gives one symbol's label from a position the caller counts.
 * Nothing is kept between calls.
 */
#include "sheet_text.h"

#include <cstdio>

#include "time_text.h"
#include "translated_text.h"
#include "version_table.h"

namespace {

// Digits in groups of three, as the sheet shows sizes: 47,216.
std::string Grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three: 47216 meets that at i = 2 (5 - 2 = 3). The test on i keeps 216 from becoming
        // ",216".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

std::string SheetLabel(std::int32_t position, std::int32_t count, bool recovery) {
    return FormattedText(recovery ? "R%d / %d" : "%d / %d", position, count);
}

SheetTexts SheetTextsFor(const SheetFacts& facts, std::int32_t pages, double moduleMm) {
    SheetTexts texts;
    const std::string size = Grouped(facts.fileSize);
    // The string Grouped returns for the archive lives until the end of this whole expression, so
    // its c_str() stays valid while FormattedText reads it.
    texts.heading[0] =
        facts.packed
            ? FormattedText(Translated("%s — %s bytes (LZH archive %s bytes)"),
                            facts.fileName.c_str(), size.c_str(),
                            Grouped(facts.archiveSize).c_str())
            : FormattedText(Translated("%s — %s bytes"), facts.fileName.c_str(), size.c_str());
    // The mask keeps the index within 0 to 3 whatever the level holds: 5 would read entry 1.
    const char level = levelLetters[facts.level & 3];
    const std::string date = TimeText(facts.created, "%Y-%m-%d", TimeZone::Local);
    texts.heading[1] =
        facts.recoveryCount > 0
            ? FormattedText(Translated("Made %s    %d symbols (level %c, version %d) + %d "
                                       "recovery symbols"),
                            date.c_str(), facts.dataCount, level, facts.version,
                            facts.recoveryCount)
            : FormattedText(Translated("Made %s    %d symbols (level %c, version %d)"),
                            date.c_str(), facts.dataCount, level, facts.version);
    texts.heading[2] = FormattedText(Translated("SHA-256 of the file: %s"), facts.sha256.c_str());
    texts.heading[3] = facts.note.empty()
                           ? std::string()
                           : FormattedText(Translated("Note: %s"), facts.note.c_str());

    // The paragraph on restoring, sentence by sentence as the set needs them.
    texts.paragraph = Translated(
        "To restore: give a scan or photo of these pages, or the symbols' own images, in any "
        "order to vantrel-cli -d (vantrel-cli --restore).");
    // Each sentence added from here on brings its own leading space, so one left out leaves no
    // double gap. Recovery symbols do not count in this choice.
    texts.paragraph += facts.dataCount == 1
                           ? Translated(
                                 " Without Vantrel: read the symbol with a QR Code reader "
                                 "that gives its raw bytes (e.g. zbarimg --raw -Sbinary "
                                 "IMAGE > FILE).")
                           : Translated(
                                 " Without Vantrel: read each symbol with a QR Code reader "
                                 "that gives its raw bytes (e.g. zbarimg --raw -Sbinary "
                                 "IMAGE) and join the bytes in the order of the labels "
                                 "(1, 2, 3, ...).");
    if (facts.packed) {
        texts.paragraph += Translated(
            " The bytes are an LZH archive: extract the file with an LZH extractor (lhasa, "
            "bsdtar, 7-Zip).");
    }
    texts.paragraph += Translated(" sha256sum FILE then shows the SHA-256 above.");
    if (facts.recoveryCount > 0) {
        texts.paragraph += FormattedText(
            Translated(" Symbols labelled R1, R2, ... are recovery symbols: with them any %d of "
                       "the symbols may be missing or unreadable (Vantrel's doc/FORMAT.md "
                       "describes them)."),
            facts.recoveryCount);
    }

    // Pages count from 1 here, while the sheet's page files are numbered from 0.
    for (std::int32_t page = 1; page <= pages; ++page) {
        texts.footers.push_back(
            FormattedText(Translated("Page %d of %d    module %.2f mm"), page, pages, moduleMm));
    }
    return texts;
}
