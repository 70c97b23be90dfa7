// Extracting the one member of an LZH archive held in memory, with libarchive,
// which checks the headers and the member's CRC-16.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "restore_module.h"

struct ExtractedMember {
    std::vector<std::uint8_t> bytes;
    std::string storedName;  // the path as stored, folder parts included; may be empty
    std::optional<std::time_t> modified;
};

// The most a member may unpack to: the restore module's limit.
inline constexpr std::uint64_t maxMemberBytes = restoreMemberBytesLimit;

// Extracts the archive's only member, a regular file. Fails, with `cause` set
// to a short reason (libarchive's own where it gives one), when the archive is damaged (a header,
// the data or its CRC wrong, data missing, a size that does not match the data), holds anything but
// exactly one file, or unpacks to more than maxMemberBytes. Throws std::bad_alloc when memory
// runs short, in libarchive too.
bool ExtractOnlyMember(std::span<const std::uint8_t> archive, ExtractedMember& member,
                       std::string& cause);
