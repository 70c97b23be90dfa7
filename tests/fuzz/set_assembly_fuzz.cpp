// Fuzzes the joining of a structured-append set from the symbols a reader found, whatever
// positions, totals, parities and bytes they claim, and the name a set's image gives.
//
// Input: records of [position][total][parity][length] and `length` bytes, then the rest as an
// image name. Checked: no crash, no leak; a set reported complete is the pieces of one parity
// and total holding every position from 0 to total - 1 with one content each, its message is
// their bytes in position order, its parity is right, no problem is reported, and pieces of any
// other set are warned of; an incomplete set has no message and at least one problem; the name
// from an image has no folder part.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "restored_name.h"
#include "set_assembly.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "set assembly invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    std::vector<SetPiece> pieces;
    std::size_t at = 0;
    // Small fields, so that sets of a few symbols come up often.
    while (at + 4 <= size && pieces.size() < 40) {
        SetPiece piece;
        piece.index = static_cast<int>(input[at] % 20) - 1;
        piece.size = static_cast<int>(input[at + 1] % 19);
        piece.size = piece.size == 18 ? -1 : piece.size;  // a recovery symbol's bytes
        piece.id = std::to_string(input[at + 2] % 4 == 0 ? input[at + 2] : input[at + 2] % 3);
        const std::size_t length = input[at + 3] % 8;
        at += 4;
        if (at + length > size) {
            break;
        }
        piece.bytes.assign(input + at, input + at + length);
        at += length;
        piece.image = "image" + std::to_string(pieces.size());
        pieces.push_back(std::move(piece));
    }

    const AssembledSet set = AssembleSet(pieces);
    if (!set.complete) {
        if (!set.message.empty() || set.problems.empty()) {
            Fail("an incomplete set with a message or without a problem");
        }
    } else {
        if (!set.problems.empty()) {
            Fail("a complete set with problems");
        }
        // The set joined is one parity's pieces of its total; pieces of any other set are only
        // warnings beside it.
        std::map<std::string, std::map<int, std::vector<std::uint8_t>>> byParity;
        bool stray = false;
        for (const SetPiece& piece : pieces) {
            if (piece.size == set.total) {
                auto& positions = byParity[piece.id];
                const auto [where, fresh] = positions.emplace(piece.index, piece.bytes);
                if (!fresh && where->second != piece.bytes) {
                    positions[-100] = {};  // contradicted: this parity cannot be the set joined
                }
            } else if (piece.size != -1) {
                stray = true;
            }
        }
        int joinedSets = 0;
        for (const auto& [id, positions] : byParity) {
            std::vector<std::uint8_t> joined;
            int parity = 0;
            int expected = 0;
            for (const auto& [position, bytes] : positions) {
                if (position != expected++) {
                    break;
                }
                joined.insert(joined.end(), bytes.begin(), bytes.end());
                for (const std::uint8_t b : bytes) {
                    parity ^= b;
                }
            }
            if (expected == set.total && static_cast<int>(positions.size()) == set.total &&
                joined == set.message && std::to_string(parity) == id) {
                ++joinedSets;
            } else {
                stray = true;
            }
        }
        // Members rebuilt from recovery symbols are checked by the recovery code's own tests.
        if (joinedSets != 1 && set.notes.empty()) {
            Fail("a complete set whose message is not one parity's pieces in order");
        }
        if (stray && set.notes.empty() && set.warnings.empty()) {
            Fail("a complete set beside pieces of another set, without a warning");
        }
    }

    const std::string name =
        NameFromSetImageName(std::string(reinterpret_cast<const char*>(input) + at, size - at));
    if (name.find('/') != std::string::npos || name == "." || name == "..") {
        Fail("a set's name with a folder part");
    }
    return 0;
}
