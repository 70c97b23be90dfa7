// Joining the symbols of a structured-append set, found in any order in one image or several,
// back into the message: complete, of one set, with its parity right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One symbol of a set and the image it was found in.
struct SetPiece {
    std::string image;  // the image's name as the messages show it
    int index = -1;     // its position, 0 to size - 1
    int size = -1;      // the set's number of symbols, 1 to 16; -1 for a recovery symbol
    std::string id;     // the set's parity, in decimal
    std::vector<std::uint8_t> bytes;
};

struct AssembledSet {
    bool complete = false;
    std::int32_t total = 0;             // symbols in the set
    std::vector<std::uint8_t> message;  // the joined bytes, when complete
    std::string firstImage;             // the image holding the first position, when complete
    std::vector<std::string> problems;  // one line each: "IMAGE: cause" or a missing position
    // Lines that do not stop the restore: the members rebuilt from recovery symbols, and the
    // recovery symbols left aside.
    std::vector<std::string> notes;
    std::vector<std::string> warnings;  // strays beside a complete set, a parity passed over
};

// Joins `pieces`. When exactly one set is complete (every position, each held by one content),
// that set is joined and each piece of another set is a warning named by its image. Two
// complete sets are a problem naming both: which one was meant cannot be told. Otherwise the
// set is the one most of the distinct positions belong to (the first one found among equals),
// and a piece of another set, or one whose position another piece holds with other bytes, is a
// problem named by its image; a piece repeated with the same bytes (the same page scanned
// twice) is not. Missing members are rebuilt from the set's recovery symbols (the pieces of
// size -1) when there are enough of them; otherwise each missing position is a problem "3 of 7
// missing". Recovery symbols are read only when members are missing. A set whose bytes do not
// give its parity is refused, or with `ignoreParity` joined with a warning.
AssembledSet AssembleSet(const std::vector<SetPiece>& pieces, bool ignoreParity = false);
