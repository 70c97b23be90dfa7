/*
 * Rebuilds the missing data members of a set and refuses a result whose checksum is wrong.
 * ReadFoundRecovery turns the bytes of one symbol into a FoundRecovery, or into a line saying why
 * not. RebuildMembers then takes those found, puts aside the ones with another count or parity,
 * groups the rest by the message they describe and hands one group after another to RebuildFrom.
 * RebuildFrom solves for the missing shares and checks the joined message against the CRC in the
 * headers; a failed attempt leads on to the next group, until one succeeds or the last has been
 * tried.
 */
#include "set_recovery.h"

#include <zlib.h>

#include <algorithm>
#include <tuple>

#include "erasure_code.h"
#include "set_shares.h"
#include "translated_text.h"

namespace {

using MessageKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;  // length, CRC, share

// The count and the one-byte parity can agree by chance between two messages, so symbols are
// grouped by these three values as well. Rows with different keys must not enter one rebuild,
// since they were computed from different data.
MessageKey KeyOf(const RecoveryHeader& header) {
    return {header.messageLength, header.messageCrc, header.shareLength};
}

// Rows count from 0 in the header and from 1 in the messages: row 0 is shown as "R1".
std::string Row(const FoundRecovery& found) {
    std::string row = "R";  // appended to, not added: GCC 12 warns wrongly on "R" + string
    row += std::to_string(found.header.row + 1);
    return row;
}

// Rebuilds the members at `missing` from `held` and the recovery symbols `rows` of one message,
// and holds the joined message to the CRC they carry.
MemberRebuild RebuildFrom(std::int32_t total, const std::map<std::int32_t, HeldMember>& held,
                          const std::vector<const FoundRecovery*>& rows,
                          std::span<const std::int32_t> missing) {
    // Expects `rows` to be non-empty and of one MessageKey, so that the first header speaks for
    // the whole group, and `held` and `missing` to cover the positions 0 to total - 1 between
    // them.
    MemberRebuild result;
    const RecoveryHeader& header = rows.front()->header;

    // The members held must have the lengths the plan gave them.
    std::vector<erasure_code::HeldShare> shares;
    for (const auto& [position, member] : held) {
        // A member of the wrong length cannot come from this message. For 10 bytes in 3 members
        // the lengths are 4, 3 and 3, so a held position 1 with 4 bytes is refused. The loop goes
        // on after a mismatch so that each such member gets its own line.
        if (member.bytes.size() != ShareOf(header.messageLength, total, position).length) {
            result.problems.push_back(FormattedText(
                Translated("%s: the length of %d / %d does not match the recovery QR Codes' set"),
                member.image.c_str(), position + 1, static_cast<int>(total)));
            continue;
        }
        shares.push_back({false, position, member.bytes});
    }
    std::vector<std::int32_t> distinctRows;
    for (const FoundRecovery* recovery : rows) {
        // The same recovery symbol may be found in several images, but a repeated row brings no
        // new information. Only the first copy of a row is used: R1, R1 and R2 count as 2 rows and
        // can make up for 2 missing members, not 3.
        if (std::find(distinctRows.begin(), distinctRows.end(), recovery->header.row) ==
            distinctRows.end()) {
            distinctRows.push_back(recovery->header.row);
            shares.push_back({true, recovery->header.row, recovery->share});
        }
    }
    if (!result.problems.empty()) {
        return result;
    }
    // Each missing member is one unknown and needs one distinct row. With 3 missing and 2 rows the
    // attempt ends here, before any solving.
    if (distinctRows.size() < missing.size()) {
        result.problems.push_back(
            FormattedText(TranslatedPlural("%zu recovery QR Code cannot make up for %zu missing",
                                           "%zu recovery QR Codes cannot make up for %zu missing",
                                           distinctRows.size()),
                          distinctRows.size(), missing.size()));
        return result;
    }
    std::vector<std::vector<std::uint8_t>> rebuilt;
    if (!erasure_code::RebuildShares(total, header.shareLength, shares, missing, rebuilt)) {
        result.problems.push_back(
            Translated("the set cannot be rebuilt from the recovery QR Codes"));
        return result;
    }
    for (std::size_t i = 0; i < missing.size(); ++i) {
        // Shares are computed at the common length `shareLength`, while the later members may be a
        // byte shorter. In the example of 10 bytes in 3 members, a rebuilt position 2 is cut to 3
        // bytes; a byte of padding left on would spoil the CRC and the joined message.
        rebuilt[i].resize(ShareOf(header.messageLength, total, missing[i])
                              .length);  // the padding taken off again
        result.members.emplace(missing[i], std::move(rebuilt[i]));
    }
    // The whole message, held and rebuilt members in position order, against the CRC.
    uLong crc = crc32(0L, Z_NULL, 0);
    // The CRC is carried from member to member, which gives the same value as one run over the
    // joined message, without building it. It depends on the order of the bytes, so positions must
    // go up from 0. A position neither rebuilt nor held would make `held.at` throw.
    for (std::int32_t position = 0; position < total; ++position) {
        const auto rebuiltMember = result.members.find(position);
        const std::span<const std::uint8_t> bytes =
            rebuiltMember != result.members.end()
                ? std::span<const std::uint8_t>(rebuiltMember->second)
                : held.at(position).bytes;
        crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
    }
    if (static_cast<std::uint32_t>(crc) != header.messageCrc) {
        // The solving can succeed on shares that do not belong together, and only the CRC shows
        // it. The members are dropped so that a failed result carries no wrong bytes.
        result.members.clear();
        result.problems.push_back(
            Translated("the CRC-32 of the set rebuilt from the recovery QR Codes does not match "
                       "the value they carry"));
        return result;
    }
    result.rebuilt = true;
    return result;
}

}  // namespace

bool ReadFoundRecovery(const std::string& image, std::span<const std::uint8_t> bytes,
                       FoundRecovery& found, std::string& problem) {
    std::span<const std::uint8_t> share;
    // The libraries are loaded only for bytes that begin like a recovery symbol; others go
    // straight to the reading below. Loading has to come first, because without it the check value
    // could not be tested and the symbol would come back as Unchecked.
    if (FailureCause cause; StartsLikeRecoverySymbol(bytes) && !LoadRecoveryLibraries(cause)) {
        problem = FormattedText(Translated("%s: the recovery QR Code cannot be used: %s"),
                                image.c_str(), cause.Describe().c_str());
        return false;
    }
    switch (ReadRecoverySymbol(bytes, found.header, share)) {
        case RecoveryRead::Read:
            found.image = image;
            // `share` is only a view, so its bytes are copied for `found` to keep.
            found.share.assign(share.begin(), share.end());
            return true;
        case RecoveryRead::NewerFormat:
            problem = FormattedText(
                Translated("%s: a recovery QR Code of a newer format (%d) this version cannot use"),
                image.c_str(), static_cast<int>(bytes[4]));
            return false;
        case RecoveryRead::Damaged:
        case RecoveryRead::NotRecovery:
        case RecoveryRead::Unchecked:  // not after the libraries were loaded
            break;
    }
    problem = FormattedText(
        Translated("%s: the recovery QR Code is damaged (its length or check value is wrong)"),
        image.c_str());
    return false;
}

MemberRebuild RebuildMembers(std::int32_t total, std::int32_t parity,
                             const std::map<std::int32_t, HeldMember>& held,
                             std::span<const FoundRecovery> found,
                             std::span<const std::int32_t> missing) {
    // Collects the notes on symbols of other sets; they are handed over to the attempt that is
    // returned in the end.
    MemberRebuild result;
    // The recovery symbols of this set, grouped by the message they describe.
    std::map<MessageKey, std::vector<const FoundRecovery*>> byMessage;
    // The keys in the order they were first met. The map sorts by key value, which says nothing
    // about the images, so this list keeps the order that decides between groups of equal size.
    std::vector<MessageKey> order;
    for (const FoundRecovery& recovery : found) {
        if (recovery.header.dataCount != total || recovery.header.parity != parity) {
            result.notes.push_back(FormattedText(
                Translated("%s: a recovery QR Code of another set (%s, %s)"),
                recovery.image.c_str(), Row(recovery).c_str(),
                FormattedText(TranslatedPlural(
                                  "a set of %d symbol, parity %s", "a set of %d symbols, parity %s",
                                  static_cast<unsigned long>(recovery.header.dataCount)),
                              static_cast<int>(recovery.header.dataCount),
                              std::to_string(recovery.header.parity).c_str())
                    .c_str()));
            continue;
        }
        const MessageKey key = KeyOf(recovery.header);
        if (byMessage.find(key) == byMessage.end()) {
            order.push_back(key);
        }
        // Pointers into `found`, not copies; they are used only within this call, while the
        // caller's symbols stay in place.
        byMessage[key].push_back(&recovery);
    }
    if (order.empty()) {
        result.problems.push_back(Translated("no recovery QR Code of this set is there"));
        return result;
    }
    // The message most recovery symbols describe first; a group whose rebuilt message does not
    // give its CRC is another set's that happens to share the size and the parity.
    std::stable_sort(order.begin(), order.end(), [&](const MessageKey& a, const MessageKey& b) {
        // The larger group goes first, and the stable sort leaves equals in the order they were
        // found: groups of 1, 3 and 1 symbols are tried as the 3, then the first 1, then the
        // second.
        return byMessage[a].size() > byMessage[b].size();
    });
    for (const MessageKey& key : order) {
        MemberRebuild attempt = RebuildFrom(total, held, byMessage[key], missing);
        // A failed attempt before the last group is dropped together with its problems; the last
        // one is returned even when it failed, so the caller gets a reason. The symbols of the
        // other groups become notes.
        if (attempt.rebuilt || key == order.back()) {
            for (const MessageKey& other : order) {
                if (other == key) {
                    continue;
                }
                for (const FoundRecovery* recovery : byMessage[other]) {
                    result.notes.push_back(FormattedText(
                        Translated("%s: a recovery QR Code of another set (%s, of the same count "
                                   "and parity but other contents)"),
                        recovery->image.c_str(), Row(*recovery).c_str()));
                }
            }
            attempt.notes.insert(attempt.notes.begin(), result.notes.begin(), result.notes.end());
            return attempt;
        }
    }
    return result;
}
