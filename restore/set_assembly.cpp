/*
 * Joins the pieces read from several images into one message. Pieces are grouped by set size and
 * parity id, one set is chosen, and strays, conflicts and gaps are checked against it. Gaps may be
 * filled from recovery symbols, after which the bytes are joined in position order and their XOR
 * is compared with the set's id. An entry in problems ends the work before the join, while
 * warnings and notes let it go on. The maps hold pointers into the caller's pieces and into the
 * local list of rebuilt ones, so both must stay put until the end.
 */
#include "set_assembly.h"

#include <map>
#include <utility>

#include "set_recovery.h"
#include "translated_text.h"

namespace {

using SetKey = std::pair<int, std::string>;  // size and parity

// The parity a set's id gives, or -1 when it is none (a reader that names sets otherwise).
int ParityOf(const std::string& id) {
    // Three characters at most keep the sum below 1000, so it cannot overflow; "256" passes the
    // digit check but is turned down by the range check below.
    if (id.empty() || id.size() > 3) {
        return -1;
    }
    int parity = 0;
    for (const char c : id) {
        if (c < '0' || c > '9') {
            return -1;
        }
        parity = parity * 10 + (c - '0');
    }
    return parity <= 255 ? parity : -1;
}

std::string Describe(int size, const std::string& id) {
    return FormattedText(
        TranslatedPlural("a set of %d symbol, parity %s", "a set of %d symbols, parity %s",
                         static_cast<unsigned long>(size)),
        size, id.c_str());
}

// Every position of the set held, each by one content.
bool IsComplete(const SetKey& key, const std::vector<SetPiece>& pieces) {
    std::map<int, const SetPiece*> held;
    for (const SetPiece& piece : pieces) {
        if (SetKey{piece.size, piece.id} != key) {
            continue;
        }
        if (piece.index < 0 || piece.index >= piece.size) {
            return false;
        }
        // The first piece at a position stays. A repeat with the same bytes is harmless, but one
        // with other bytes leaves the position undecided, so the set does not count as complete.
        const auto [at, added] = held.emplace(piece.index, &piece);
        if (!added && at->second->bytes != piece.bytes) {
            return false;
        }
    }
    // Positions in the map are distinct and within 0 to size - 1, so a matching count means there
    // is no gap.
    return static_cast<int>(held.size()) == key.first;
}

std::string ImagesOf(const SetKey& key, const std::vector<SetPiece>& pieces) {
    std::string images;
    for (const SetPiece& piece : pieces) {
        if (SetKey{piece.size, piece.id} == key && images.find(piece.image) == std::string::npos) {
            images += (images.empty() ? "" : ", ") + piece.image;
        }
    }
    return images;
}

}  // namespace

AssembledSet AssembleSet(const std::vector<SetPiece>& pieces, bool ignoreParity) {
    AssembledSet set;
    // The set most positions belong to; std::map keeps no order of arrival, so it is kept aside.
    // A recovery symbol names its set too, and counts for it when no member does.
    std::vector<SetKey> order;
    std::map<SetKey, std::map<int, const SetPiece*>> positions;
    std::vector<const SetPiece*> recoveryPieces;
    for (const SetPiece& piece : pieces) {
        // A negative size marks a piece outside any set, which is tried as a recovery symbol.
        // These wait until the members have been grouped, so sets known from members come first in
        // order.
        if (piece.size < 0) {
            recoveryPieces.push_back(&piece);
            continue;
        }
        const SetKey key{piece.size, piece.id};
        if (positions.find(key) == positions.end()) {
            order.push_back(key);
        }
        // emplace keeps the first piece of a position; later ones are compared with it further
        // down.
        positions[key].emplace(piece.index, &piece);
    }
    std::vector<FoundRecovery> recovery;
    std::vector<std::string> recoveryProblems;
    for (const SetPiece* piece : recoveryPieces) {
        FoundRecovery found;
        std::string problem;
        if (!ReadFoundRecovery(piece->image, piece->bytes, found, problem)) {
            recoveryProblems.push_back(problem);
            continue;
        }
        // The parity is written as decimal text so that this key equals that of members whose id
        // is the same number.
        const SetKey key{found.header.dataCount, std::to_string(found.header.parity)};
        if (positions.find(key) == positions.end()) {
            order.push_back(key);
            // Creates the set with no positions held, so it can be chosen but loses to a set with
            // even one member.
            positions[key];
        }
        recovery.push_back(std::move(found));
    }
    if (order.empty()) {
        set.problems = recoveryProblems;
        set.problems.push_back(Translated("No QR Code of a set is there"));
        return set;
    }
    std::vector<SetKey> complete;
    for (const SetKey& key : order) {
        if (IsComplete(key, pieces)) {
            complete.push_back(key);
        }
    }
    if (complete.size() > 1) {
        std::string sets;
        for (const SetKey& key : complete) {
            sets += (sets.empty() ? "" : "; ") + Describe(key.first, key.second) + ": " +
                    ImagesOf(key, pieces);
        }
        set.problems.push_back(
            FormattedText(Translated("There are %zu complete sets (%s): which one to restore is "
                                     "not clear, so restore each set on its own"),
                          complete.size(), sets.c_str()));
        return set;
    }
    // One complete set wins even over a larger incomplete one. Otherwise the most positions
    // decide, and the strict comparison leaves a tie with the earlier set: with 2, 3 and 3
    // positions held, the second is chosen.
    SetKey chosen = order.front();
    if (complete.size() == 1) {
        chosen = complete.front();
    } else {
        for (const SetKey& key : order) {
            if (positions[key].size() > positions[chosen].size()) {
                chosen = key;
            }
        }
    }
    // A reference, not a copy: members rebuilt below are added to the same map that the join
    // reads.
    auto& held = positions[chosen];
    set.total = chosen.first;

    for (const SetPiece& piece : pieces) {
        if (piece.size < 0) {
            continue;
        }
        const SetKey key{piece.size, piece.id};
        if (key != chosen) {
            // Beside a complete set a stray is only named; without one it may be the set meant.
            (complete.empty() ? set.problems : set.warnings)
                .push_back(FormattedText(
                    Translated(
                        "%s: a QR Code of another set (%d / %d, %s; the set restored is %s)"),
                    piece.image.c_str(), piece.index + 1, piece.size,
                    Describe(piece.size, piece.id).c_str(),
                    Describe(chosen.first, chosen.second).c_str()));
            continue;
        }
        if (piece.index < 0 || piece.index >= piece.size) {
            set.problems.push_back(FormattedText(Translated("%s: position %d lies outside the set"),
                                                 piece.image.c_str(), piece.index));
            continue;
        }
        // at() finds an entry because the grouping loop stored one for every member's key and
        // index. When it is this very piece there is nothing to compare.
        const SetPiece* first = held.at(piece.index);
        if (first != &piece && first->bytes != piece.bytes) {
            set.problems.push_back(FormattedText(
                Translated("%s: %d / %d differs from the one in %s"), piece.image.c_str(),
                piece.index + 1, piece.size, first->image.c_str()));
        }
    }
    std::vector<std::int32_t> missing;
    for (int position = 0; position < set.total; ++position) {
        if (held.find(position) == held.end()) {
            missing.push_back(position);
        }
    }
    // The members that are missing, from the recovery symbols; kept here, where held points.
    std::vector<SetPiece> rebuiltPieces;
    // A stray, a conflict or a position outside the set bars the rebuild, since the held members
    // it would work from are then in doubt. Unreadable recovery symbols alone still lead here, so
    // that the reasons can be reported.
    if (!missing.empty() && set.problems.empty() &&
        (!recovery.empty() || !recoveryProblems.empty())) {
        std::map<std::int32_t, HeldMember> members;
        for (const auto& [position, piece] : held) {
            members[position] = {piece->image, piece->bytes};
        }
        MemberRebuild rebuild =
            RebuildMembers(set.total, ParityOf(chosen.second), members, recovery, missing);
        if (rebuild.rebuilt) {
            // With the gaps filled, an unreadable recovery symbol no longer matters and is only
            // noted.
            set.notes = recoveryProblems;
            set.notes.insert(set.notes.end(), rebuild.notes.begin(), rebuild.notes.end());
            // held stores pointers to these elements, and a reallocation would leave them
            // dangling. Room for one piece per missing position is enough as long as the rebuild
            // returns no more than that.
            rebuiltPieces.reserve(missing.size());
            std::string rebuiltList;
            for (auto& [position, bytes] : rebuild.members) {
                // The empty image name marks a piece that came from no image; the search for
                // firstImage skips it.
                rebuiltPieces.push_back({"", position, set.total, chosen.second, std::move(bytes)});
                held[position] = &rebuiltPieces.back();
                rebuiltList += (rebuiltList.empty() ? "" : ", ") +
                               FormattedText(Translated("%d of %d"), position + 1, set.total);
            }
            set.notes.push_back(FormattedText(Translated("%s: rebuilt from the recovery QR Codes"),
                                              rebuiltList.c_str()));
            missing.clear();
        } else {
            recoveryProblems.insert(recoveryProblems.end(), rebuild.notes.begin(),
                                    rebuild.notes.end());
            recoveryProblems.insert(recoveryProblems.end(), rebuild.problems.begin(),
                                    rebuild.problems.end());
        }
    }
    // Positions count from 0 but are shown from 1: position 2 in a set of 5 is reported as "3 of 5
    // missing".
    for (const std::int32_t position : missing) {
        set.problems.push_back(
            FormattedText(Translated("%d of %d missing"), position + 1, set.total));
    }
    // Another set of the same size that holds exactly the missing positions: two sets mixed,
    // as a write killed among its renames leaves them, not a damaged one.
    for (const SetKey& key : order) {
        // Equal counts, together with every missing position being found, mean an exact match. In
        // sets of 4, if the chosen one holds positions 0 and 1, the other must hold just 2 and 3.
        if (missing.empty() || key == chosen || key.first != chosen.first ||
            positions[key].size() != missing.size()) {
            continue;
        }
        bool fills = true;
        for (const std::int32_t position : missing) {
            fills = fills && positions[key].find(position) != positions[key].end();
        }
        if (fills) {
            set.problems.push_back(FormattedText(
                Translated("the images hold two sets mixed (%s and %s), as a set written over "
                           "another and stopped midway leaves them; the rest of each lies "
                           "beside its files as hidden .NAME….tmp and .NAME….old files"),
                Describe(chosen.first, chosen.second).c_str(),
                Describe(key.first, key.second).c_str()));
            break;
        }
    }
    // Trouble with recovery symbols is a problem only while a member is still missing; a set whose
    // members were all read succeeds without mentioning it.
    if (!missing.empty()) {
        set.problems.insert(set.problems.end(), recoveryProblems.begin(), recoveryProblems.end());
    }
    if (!set.problems.empty()) {
        return set;
    }

    int parity = 0;
    // The map runs in ascending position, so the order in which the images were given has no
    // effect on the message.
    for (const auto& [position, piece] : held) {
        set.message.insert(set.message.end(), piece->bytes.begin(), piece->bytes.end());
        for (const std::uint8_t b : piece->bytes) {
            parity ^= b;
        }
    }
    // The parity is the XOR of all message bytes: 0x12 and 0x34 give 0x26, which matches the id
    // "38". The comparison is between texts, so an id that is not a plain decimal number fails
    // here and needs ignoreParity.
    if (std::to_string(parity) != chosen.second) {
        if (!ignoreParity) {
            // The joined bytes are dropped so that a refused set does not hand out a message.
            set.message.clear();
            set.problems.push_back(FormattedText(
                Translated("The set's parity %s does not match the parity %d of the joined bytes "
                           "(with its positions and count complete, --ignore-parity joins it)"),
                chosen.second.c_str(), parity));
            return set;
        }
        set.warnings.push_back(FormattedText(
            Translated("The set's parity %s does not match the parity %d of the joined bytes; "
                       "--ignore-parity joined it in the order of its positions"),
            chosen.second.c_str(), parity));
    }
    // The name follows the first member held in an image, else the first recovery symbol.
    for (const auto& [position, piece] : held) {
        if (!piece->image.empty()) {
            set.firstImage = piece->image;
            break;
        }
    }
    if (set.firstImage.empty()) {
        // If every member was rebuilt, the set is known only through a recovery symbol, so front()
        // has an element to return.
        set.firstImage = recovery.front().image;
    }
    set.complete = true;
    return set;
}
