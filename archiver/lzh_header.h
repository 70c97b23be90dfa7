// The member header of a one-member LZH archive. Level 0 is the smallest
// (24 + n bytes for an n-byte name, 10 fewer than level 2) and is written
// whenever the name allows; longer names get level 2.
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

namespace lzh {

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

// 0 for names of up to 221 bytes, else 2.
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

}  // namespace lzh
