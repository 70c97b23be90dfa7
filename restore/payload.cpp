/*
 * Decides whether decoded bytes are the file itself or an LZH archive to unpack. The payload is
 * reset first and filled only after extraction succeeds, so a failed call leaves it empty.
 */
#include "payload.h"

#include "lzh_signature.h"
#include "member_extraction.h"

bool OpenPayload(std::span<const std::uint8_t> decoded, bool raw, Payload& payload,
                 std::string& cause) {
    payload = {};
    if (raw || !StartsWithLzhHeader(decoded)) {
        payload.bytes.assign(decoded.begin(), decoded.end());
        return true;
    }
    ExtractedMember member;
    if (!ExtractOnlyMember(decoded, member, cause)) {
        return false;
    }
    payload.kind = PayloadKind::Archive;
    payload.bytes = std::move(member.bytes);
    payload.storedName = std::move(member.storedName);
    payload.modified = member.modified;
    return true;
}
