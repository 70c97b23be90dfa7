// The words of a printable sheet, in the user's language through the tool's message catalog
// (translated_text.h): the heading with the file's name, size, date and SHA-256, the note,
// the paragraph on restoring with Vantrel and without it, the labels under the symbols and the
// footer of each page.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// What a sheet says about its set.
struct SheetFacts {
    std::string fileName;           // as shown: any bytes; what is not UTF-8 shows as U+FFFD
    std::uint64_t fileSize = 0;     // the original file's
    bool packed = false;            // the symbols hold an LZH archive of the file
    std::uint64_t archiveSize = 0;  // with packed
    std::int32_t level = 0;         // 0 to 3: L, M, Q, H
    std::int32_t version = 1;
    std::int32_t dataCount = 1;      // the data members, 1 to 16
    std::int32_t recoveryCount = 0;  // recovery symbols, 0 to 16
    std::time_t created = 0;         // shown as the local date
    std::string note;                // --note, empty for none
    std::string sha256;              // of the original file, 64 hexadecimal digits
};

struct SheetTexts {
    std::string heading[4];  // the title, the date and the set, the SHA-256, the note or ""
    std::string paragraph;
    std::vector<std::string> footers;  // one for each of `pages`
};

// The label under a symbol: "3 / 7" for a data member, "R1 / 2" for a recovery symbol; the
// position from 1.
std::string SheetLabel(std::int32_t position, std::int32_t count, bool recovery);

// The heading, paragraph and footers of a sheet of `pages` pages with modules of `moduleMm`.
SheetTexts SheetTextsFor(const SheetFacts& facts, std::int32_t pages, double moduleMm);
