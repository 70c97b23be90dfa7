// Restoring: from images of symbols back to the files they hold, the command core's entry for
// vantrel-cli --restore and --info.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "command_result.h"

struct RestoreRequest {
    std::vector<std::string> images;  // "-" reads the image from standard input
    std::string outputPath;           // empty: named as below; "-": standard output
    bool force = false;               // replace an existing output file
    bool raw = false;                 // write the symbol's bytes, never unpack an archive
    bool ignoreParity = false;        // join a set whose parity disagrees with its bytes
    bool info = false;                // --info: report what the images hold, write nothing
};

// What a restore run found and wrote, for scripts (--json) and for --info: each image with the
// symbols in it, and each file its symbols hold.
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
        bool archive = false;     // the symbol held an LZH archive, whose member this is
        std::string member;       // the member's stored name, as stored
        std::string plainMember;  // the same as a plain name without control characters
        std::uint64_t size = 0;   // bytes of the file
        std::optional<std::time_t> modified;
        std::vector<std::string> images;  // the images its symbols came from
    };
    struct Problem {
        std::string path;  // the image or file it concerns; may be empty
        std::string message;
    };

    bool info = false;  // --info: nothing is written
    bool json = false;  // set by the front end that tells it as JSON
    int status = 0;
    std::vector<Image> images;
    std::vector<File> files;
    std::vector<Problem> problems;
    // What the run has to tell, one line each in the order it came to them (without the
    // program's name): "PATH: cause" for each image or file that failed, the warnings and
    // problems of a set, what each image of an incomplete set held.
    std::vector<std::string> messages;
};

// Restores each image in turn. The output is named, unless outputPath says otherwise, after
// the archive member's stored name reduced to a plain name, else after the image's name
// without its "_QRCODE.ext" ending (restored_name.h), and goes into the image's folder (the
// current one for standard input); "-" writes it to standard output. The images of a
// structured-append set, in any order and any number of files, restore its one file. With
// `info`, nothing is written: the report says what each image holds and what would be
// restored (the status is the one the restore would have, save for writing). Returns Ok when
// every image was restored, else the status of the first failure and its cause; `report` says
// what was found and written, and holds the lines to tell.
CommandResult RestoreFiles(const RestoreRequest& request, RestoreReport& report);
