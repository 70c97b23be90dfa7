/*
 * Groups pieces by size and parity, picks the group covering the most distinct positions, and
 * judges each piece against it. Joining starts only when no problem has been recorded, and the
 * joined bytes must then reproduce the set's parity before the result is marked complete. The name
 * function is independent of this and works on the path's text alone.
 */
#include "set_assembly.h"

#include <map>
#include <utility>

#include "safe_name.h"

namespace {

using SetKey = std::pair<int, std::string>;  // size and parity

std::string Describe(int size, const std::string& id) {
    return std::to_string(size) + " 枚組、パリティ " + id;
}

}  // namespace

AssembledSet AssembleSet(const std::vector<SetPiece>& pieces) {
    AssembledSet set;
    // The set most positions belong to; std::map keeps no order of arrival, so it is kept aside.
    std::vector<SetKey> order;
    // The inner map is sorted by index, so walking it later yields message order. Its pointers
    // refer to elements of `pieces`.
    std::map<SetKey, std::map<int, const SetPiece*>> positions;
    for (const SetPiece& piece : pieces) {
        const SetKey key{piece.size, piece.id};
        if (positions.find(key) == positions.end()) {
            order.push_back(key);
        }
        // emplace keeps the first piece at a position, so a page scanned three times still counts
        // as one position.
        positions[key].emplace(piece.index, &piece);
    }
    if (order.empty()) {
        set.problems.push_back("連結されたＱＲコードがありません");
        return set;
    }
    SetKey chosen = order.front();
    for (const SetKey& key : order) {
        // Strictly greater, so on a tie the set found first stays chosen.
        if (positions[key].size() > positions[chosen].size()) {
            chosen = key;
        }
    }
    const auto& held = positions[chosen];
    set.total = chosen.first;

    for (const SetPiece& piece : pieces) {
        const SetKey key{piece.size, piece.id};
        if (key != chosen) {
            set.problems.push_back(
                piece.image + ": 別の組のＱＲコードです (" + std::to_string(piece.index + 1) +
                " / " + std::to_string(piece.size) + "、" + Describe(piece.size, piece.id) +
                "。復元する組は " + Describe(chosen.first, chosen.second) + ")");
            continue;
        }
        if (piece.index < 0 || piece.index >= piece.size) {
            set.problems.push_back(piece.image + ": 位置 " + std::to_string(piece.index) +
                                   " は組の外です");
            continue;
        }
        // Cannot throw: each piece of the chosen set was entered above under its index.
        const SetPiece* first = held.at(piece.index);
        if (first != &piece && first->bytes != piece.bytes) {
            set.problems.push_back(piece.image + ": " + std::to_string(piece.index + 1) + " / " +
                                   std::to_string(piece.size) + " が " + first->image +
                                   " のものと内容が違います");
        }
    }
    for (int position = 0; position < set.total; ++position) {
        if (held.find(position) == held.end()) {
            set.problems.push_back(std::to_string(position + 1) + " of " +
                                   std::to_string(set.total) + " missing");
        }
    }
    // Past this point `held` has exactly the positions 0 to total - 1, so the join has no gaps and
    // at(0) exists.
    if (!set.problems.empty()) {
        return set;
    }

    int parity = 0;
    for (const auto& [position, piece] : held) {
        set.message.insert(set.message.end(), piece->bytes.begin(), piece->bytes.end());
        for (const std::uint8_t b : piece->bytes) {
            parity ^= b;
        }
    }
    // The XOR of the joined bytes is compared as decimal text: bytes 65 and 66 give "3".
    if (std::to_string(parity) != chosen.second) {
        set.message.clear();
        set.problems.push_back("組のパリティ " + chosen.second +
                               " が、つないだバイト列のパリティ " + std::to_string(parity) +
                               " と一致しません");
        return set;
    }
    set.firstImage = held.at(0)->image;
    set.complete = true;
    return set;
}

std::string NameFromSetImageName(const std::string& imagePath) {
    // "-NN" just before the extension, which NameFromImageName then takes off with "_QRCODE".
    const std::size_t dot = imagePath.rfind('.');
    const std::size_t slash = imagePath.rfind('/');
    // The three characters before the dot must lie in the last path component.
    if (dot == std::string::npos || dot < 3 || (slash != std::string::npos && dot < slash + 4)) {
        return {};
    }
    const char* number = imagePath.c_str() + dot - 3;
    if (number[0] != '-' || number[1] < '0' || number[1] > '9' || number[2] < '0' ||
        number[2] > '9') {
        return {};
    }
    // "report.pdf_QRCODE-01.bmp" has its dot at 20, so this passes on "report.pdf_QRCODE.bmp".
    return NameFromImageName(imagePath.substr(0, dot - 3) + imagePath.substr(dot));
}
