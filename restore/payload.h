// What the bytes decoded from a symbol hold: an LZH archive packed by the
// tool (or any archive of one file), whose member is the file to restore, or
// the file's own bytes.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class PayloadKind {
    Bytes,    // the decoded bytes are the file
    Archive,  // the decoded bytes are an archive; `bytes` is its member
};

struct Payload {
    PayloadKind kind = PayloadKind::Bytes;
    std::vector<std::uint8_t> bytes;      // the file to restore
    std::string storedName;               // the member's stored path (archives only)
    std::optional<std::time_t> modified;  // the member's time stamp (archives only)
};

// Recognises and opens the payload. With `raw` the bytes are taken as they
// are. Fails, with `cause` set, only for bytes recognised as an archive that
// cannot be extracted whole.
bool OpenPayload(std::span<const std::uint8_t> decoded, bool raw, Payload& payload,
                 std::string& cause);
