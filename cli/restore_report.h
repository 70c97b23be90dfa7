// What a restore run found and wrote, for scripts (--json) and for --info:
// each image with the symbols in it, and each file its symbols hold.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct RestoreReport {
    struct Symbol {
        int position = 0;  // 1-based place in its set; 0 outside a set
        int total = 0;     // the set's number of symbols; 0 outside a set
        std::string parity;
        int version = 0;  // 1-40; 0 where the reader does not say
        char level = 0;   // 'L', 'M', 'Q' or 'H'; 0 where the reader does not say
        std::size_t size = 0;
        // A recovery symbol of a set: `position` is its row (R1 ...), `total`
        // the set's recovery symbols, `members` its data symbols.
        bool recovery = false;
        int members = 0;
    };
    struct Image {
        std::string path;  // as given; "-" for standard input
        int status = 0;
        std::vector<Symbol> symbols;
        int unread = 0;                  // symbols seen whose data could not be read
        const void* identity = nullptr;  // which file it was, for the files' lists
    };
    struct File {
        std::string path;  // where it goes (or would go); empty when it has no name yet
        bool written = false;
        bool archive = false;    // the symbol held an LZH archive, whose member this is
        std::string member;      // the member's stored name, as stored
        std::uint64_t size = 0;  // bytes of the file
        std::optional<std::time_t> modified;
        std::vector<std::string> images;  // the images its symbols came from
    };
    struct Problem {
        std::string path;  // the image or file it concerns; may be empty
        std::string message;
    };

    bool info = false;  // --info: nothing is written
    bool json = false;
    int status = 0;
    std::vector<Image> images;
    std::vector<File> files;
    std::vector<Problem> problems;
};

// The report as one JSON object on one line, with its newline.
std::string RestoreReportJson(const RestoreReport& report);

// What --info prints on standard output: per image its symbols, per file
// its kind, size, time and name.
std::string RestoreReportText(const RestoreReport& report);
