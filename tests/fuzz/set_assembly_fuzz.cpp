// Fuzzes the joining of a structured-append set from the symbols a reader found, whatever
// positions, totals, parities and bytes they claim, and the name a set's image gives.
//
// Input: records of [position][total][parity][length] and `length` bytes, then the rest as an
// image name. Checked: no crash, no leak; a set reported complete holds every position from 0
// to total - 1 exactly once among the pieces of its set, no other piece claims one of them with
// other bytes, its message is their bytes in position order, its parity is right, and no
// problem is reported; an incomplete set has no message and at least one problem; the name
// from an image has no folder part.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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
        std::map<int, std::vector<std::uint8_t>> positions;
        std::string id;
        for (const SetPiece& piece : pieces) {
            if (piece.size != set.total) {
                continue;
            }
            if (!id.empty() && piece.id != id) {
                Fail("a complete set from pieces of two parities");
            }
            id = piece.id;
            const auto [where, fresh] = positions.emplace(piece.index, piece.bytes);
            if (!fresh && where->second != piece.bytes) {
                Fail("a complete set with a contradicted position");
            }
        }
        std::vector<std::uint8_t> joined;
        int parity = 0;
        int expected = 0;
        for (const auto& [position, bytes] : positions) {
            if (position != expected++) {
                Fail("a complete set with a gap or a position outside it");
            }
            joined.insert(joined.end(), bytes.begin(), bytes.end());
            for (const std::uint8_t b : bytes) {
                parity ^= b;
            }
        }
        if (expected != set.total || joined != set.message || std::to_string(parity) != id) {
            Fail("a complete set whose message is not its pieces in order with their parity");
        }
    }

    const std::string name =
        NameFromSetImageName(std::string(reinterpret_cast<const char*>(input) + at, size - at));
    if (name.find('/') != std::string::npos || name == "." || name == "..") {
        Fail("a set's name with a folder part");
    }
    return 0;
}
