// The member header of a one-member LZH archive. Level 2 is written, for
// every name: its time is Unix time, which a restore under any time zone gives
// back to the second, where level 0's is MS-DOS local time (wrong by the
// difference of the zones, and even seconds only). It costs 10 bytes more than
// level 0 (24 + n bytes for an n-byte name), which stays for tests and readers.
//
// Level 0: H, checksum, method, compressed size, original size, MS-DOS local
// time and date, attribute 0x20, level 0, n, name, data CRC.
// Level 2: total size, method, sizes, Unix time (UTC), 0x20, level 2, data
// CRC, OS 'U', then a header-CRC extension (type 0x00) and a name extension
// (type 0x01), padded by one byte when the size would be a multiple of 256.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

enum class LzhMethod { Stored, Lh5 };

// The longest name every extractor takes in a level 0 header.
inline constexpr std::size_t kMaxLevel0NameBytes = 221;
// Our own bound for level 2 names, far above any file-system name.
inline constexpr std::size_t kMaxNameBytes = 4096;

struct LzhMember {
    std::string name;  // no directory part; 1 to kMaxNameBytes bytes
    LzhMethod method = LzhMethod::Stored;
    std::uint32_t compressedSize = 0;
    std::uint32_t originalSize = 0;
    std::time_t modified = 0;  // seconds since 1970, UTC
    std::uint16_t crc = 0;     // CRC-16 of the original data
};

// The level written for a name of this length: 2.
int HeaderLevelFor(std::size_t nameBytes);

// The size of the header that BuildMemberHeader writes for this name length.
std::size_t MemberHeaderSize(std::size_t nameBytes);

std::vector<std::uint8_t> BuildMemberHeader(const LzhMember& member);

// The header at a given level, 0 or 2 (level 0 only for names of up to 221
// bytes). BuildMemberHeader uses the level of HeaderLevelFor.
std::vector<std::uint8_t> BuildMemberHeaderAtLevel(const LzhMember& member, int level);

// MS-DOS date (high half) and time (low half) of `t` in the local time zone,
// with 2-second resolution, clamped to 1980-01-01 00:00:00 ... 2107-12-31 23:59:58.
std::uint32_t DosDateTime(std::time_t t);
