/*
 * Restores the missing members of a symbol set from its recovery symbols. Each scanned recovery
 * symbol is first parsed into a header and its own copy of the share; the rebuild then keeps those
 * that match the set's size and parity and groups them by the message they describe. The groups
 * are tried from the largest down, and one is accepted only when the joined message gives the CRC
 * its headers carry. Failures come back as problem texts, and symbols set aside as belonging to
 * another set come back as notes.
 */
#include "set_recovery.h"

#include <zlib.h>

#include <algorithm>
#include <tuple>

#include "erasure_code.h"
#include "split_plan.h"

namespace {

using MessageKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;  // length, CRC, share

// Symbols with equal keys describe the same message. The share length belongs to the key because
// shares of different lengths cannot be combined in one rebuild.
MessageKey KeyOf(const RecoveryHeader& header) {
    return {header.messageLength, header.messageCrc, header.shareLength};
}

// Rows count from 0 in the header and from 1 in messages: row 0 is told as "R1".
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
    MemberRebuild result;
    // The caller groups by KeyOf, so the first header's lengths and CRC hold for all rows. `rows`
    // must not be empty.
    const RecoveryHeader& header = rows.front()->header;

    // The members held must have the lengths the plan gave them.
    SplitPlan plan{};
    plan.total = total;
    plan.length = header.messageLength;
    std::vector<erasure_code::HeldShare> shares;
    for (const auto& [position, member] : held) {
        // The loop goes on after a mismatch so that every member of the wrong length is reported;
        // the return comes after both loops.
        if (member.bytes.size() != plan.Share(position).length) {
            result.problems.push_back(member.image + ": " + std::to_string(position + 1) + " / " +
                                      std::to_string(total) +
                                      " の長さが回復用ＱＲコードの組と合いません");
            continue;
        }
        shares.push_back({false, position, member.bytes});
    }
    std::vector<std::int32_t> distinctRows;
    for (const FoundRecovery* recovery : rows) {
        // A second copy of a row adds no information, so only the first is used. With two members
        // missing, R1 scanned twice counts as one row and is refused below, while R1 and R2 are
        // enough.
        if (std::find(distinctRows.begin(), distinctRows.end(), recovery->header.row) ==
            distinctRows.end()) {
            distinctRows.push_back(recovery->header.row);
            shares.push_back({true, recovery->header.row, recovery->share});
        }
    }
    if (!result.problems.empty()) {
        return result;
    }
    if (distinctRows.size() < missing.size()) {
        result.problems.push_back("回復用ＱＲコードが " + std::to_string(distinctRows.size()) +
                                  " 枚では、足りない " + std::to_string(missing.size()) +
                                  " 枚を補えません");
        return result;
    }
    std::vector<std::vector<std::uint8_t>> rebuilt;
    // Works on shares of the common length, and `rebuilt` is read below in the order of `missing`.
    if (!erasure_code::RebuildShares(total, header.shareLength, shares, missing, rebuilt)) {
        result.problems.push_back("回復用ＱＲコードから組を補えません");
        return result;
    }
    for (std::size_t i = 0; i < missing.size(); ++i) {
        rebuilt[i].resize(plan.Share(missing[i]).length);  // the padding taken off again
        result.members.emplace(missing[i], std::move(rebuilt[i]));
    }
    // The whole message, held and rebuilt members in position order, against the CRC.
    uLong crc = crc32(0L, Z_NULL, 0);
    // Every position must be either held or in `missing`; for one that is neither, held.at throws
    // std::out_of_range. The order matters, since the CRC depends on the sequence of the bytes.
    for (std::int32_t position = 0; position < total; ++position) {
        const auto rebuiltMember = result.members.find(position);
        const std::span<const std::uint8_t> bytes =
            rebuiltMember != result.members.end()
                ? std::span<const std::uint8_t>(rebuiltMember->second)
                : held.at(position).bytes;
        crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
    }
    if (static_cast<std::uint32_t>(crc) != header.messageCrc) {
        // The rebuilt bytes are dropped, so a failed check leaves the caller no members to use by
        // mistake.
        result.members.clear();
        result.problems.push_back(
            "回復用ＱＲコードで補った組の CRC-32 が、回復用ＱＲコードの記す"
            "値と一致しません");
        return result;
    }
    result.rebuilt = true;
    return result;
}

}  // namespace

// Returns true with `found` filled in, or false with `problem` set to a message that names the
// image. `problem` is left alone on success.
bool ReadFoundRecovery(const std::string& image, std::span<const std::uint8_t> bytes,
                       FoundRecovery& found, std::string& problem) {
    std::span<const std::uint8_t> share;
    switch (ReadRecoverySymbol(bytes, found.header, share)) {
        case RecoveryRead::Read:
            found.image = image;
            // Copied, so that `found` does not depend on the buffer the symbol was read from.
            found.share.assign(share.begin(), share.end());
            return true;
        case RecoveryRead::NewerFormat:
            problem = image + ": 新しい形式 (" + std::to_string(bytes[4]) +
                      ") の回復用ＱＲコードで、この版では使えません";
            return false;
        case RecoveryRead::Damaged:
        case RecoveryRead::NotRecovery:
            break;
    }
    problem = image + ": 回復用ＱＲコードが壊れています (長さか検査値が違います)";
    return false;
}

// Positions in `held` and `missing` count from 0. The groups hold pointers into `found`, which
// must stay unchanged during the call.
MemberRebuild RebuildMembers(std::int32_t total, std::int32_t parity,
                             const std::map<std::int32_t, HeldMember>& held,
                             std::span<const FoundRecovery> found,
                             std::span<const std::int32_t> missing) {
    MemberRebuild result;
    // The recovery symbols of this set, grouped by the message they describe.
    std::map<MessageKey, std::vector<const FoundRecovery*>> byMessage;
    std::vector<MessageKey> order;
    for (const FoundRecovery& recovery : found) {
        // Size and parity are the cheap test: a symbol that differs in either cannot belong to
        // this set and is noted, not treated as a failure.
        if (recovery.header.dataCount != total || recovery.header.parity != parity) {
            result.notes.push_back(recovery.image + ": 別の組の回復用ＱＲコードです (" +
                                   Row(recovery) + "、" +
                                   std::to_string(recovery.header.dataCount) + " 枚組、パリティ " +
                                   std::to_string(recovery.header.parity) + ")");
            continue;
        }
        const MessageKey key = KeyOf(recovery.header);
        // The map sorts by key, so `order` separately remembers which message was met first.
        if (byMessage.find(key) == byMessage.end()) {
            order.push_back(key);
        }
        byMessage[key].push_back(&recovery);
    }
    if (order.empty()) {
        result.problems.push_back("この組の回復用ＱＲコードがありません");
        return result;
    }
    // The message most recovery symbols describe first; a group whose rebuilt message does not
    // give its CRC is another set's that happens to share the size and the parity.
    std::stable_sort(order.begin(), order.end(), [&](const MessageKey& a, const MessageKey& b) {
        // Groups of equal size keep the order they were found in, because the sort is stable. With
        // groups of 1 and 3 symbols, the one with 3 is tried first.
        return byMessage[a].size() > byMessage[b].size();
    });
    for (const MessageKey& key : order) {
        MemberRebuild attempt = RebuildFrom(total, held, byMessage[key], missing);
        // The last group's attempt is returned even when it failed, so the caller gets a cause.
        // Problems of groups tried before it are not passed on.
        if (attempt.rebuilt || key == order.back()) {
            for (const MessageKey& other : order) {
                if (other == key) {
                    continue;
                }
                // The symbols of every group but the returned one are noted as another set's,
                // whether their group was tried or not.
                for (const FoundRecovery* recovery : byMessage[other]) {
                    result.notes.push_back(recovery->image + ": 別の組の回復用ＱＲコードです (" +
                                           Row(*recovery) +
                                           "、枚数とパリティは同じで内容が違います)");
                }
            }
            // Notes on symbols of another size or parity are in `result` as well, so all of them
            // move into the attempt that is returned.
            attempt.notes.insert(attempt.notes.begin(), result.notes.begin(), result.notes.end());
            return attempt;
        }
    }
    return result;
}
