#include "lzh_header.h"

#include <algorithm>
#include <cassert>

#include "crc16.h"

namespace {

constexpr std::uint8_t kArchiveAttribute = 0x20;
constexpr std::uint8_t kOsUnix = 'U';
constexpr std::size_t kLevel0Fixed = 24;  // header bytes besides the name
// 26 bytes run through the first extension's size field, 5 hold the rest of the CRC extension with
// the next size, and 3 are the name's type byte and the closing size.
constexpr std::size_t kLevel2Fixed = 26 + 5 + 3;

void PutU16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutMethod(std::vector<std::uint8_t>& out, LzhMethod method) {
    // The count of 5 leaves out the string's terminating zero.
    const char* id = method == LzhMethod::Lh5 ? "-lh5-" : "-lh0-";
    out.insert(out.end(), id, id + 5);
}

// Clamps rather than wraps: times before 1970 become 0, and those past 32 bits the largest value.
std::uint32_t UnixTime32(std::time_t t) {
    if (t < 0) {
        return 0;
    }
    if (static_cast<std::uint64_t>(t) > 0xFFFFFFFFu) {
        return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(t);
}

std::size_t Level2HeaderSize(std::size_t nameBytes) {
    const std::size_t total = kLevel2Fixed + nameBytes;
    // A 222-byte name gives 34 + 222 = 256, whose low byte is 0, so the header becomes 257 bytes.
    return total % 256 == 0 ? total + 1 : total;
}

std::vector<std::uint8_t> BuildLevel0(const LzhMember& member) {
    std::vector<std::uint8_t> out;
    const std::size_t n = member.name.size();
    // The size byte leaves out itself and the checksum: 22 + n, at most 243 for a 221-byte name,
    // so it fits.
    out.push_back(static_cast<std::uint8_t>(kLevel0Fixed - 2 + n));
    out.push_back(0);  // checksum, set below
    PutMethod(out, member.method);
    PutU32(out, member.compressedSize);
    PutU32(out, member.originalSize);
    PutU32(out, DosDateTime(member.modified));
    out.push_back(kArchiveAttribute);
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), member.name.begin(), member.name.end());
    PutU16(out, member.crc);
    unsigned sum = 0;
    // The sum starts after the size and checksum bytes and is kept modulo 256.
    for (std::size_t i = 2; i < out.size(); ++i) {
        sum += out[i];
    }
    out[1] = static_cast<std::uint8_t>(sum);
    return out;
}

std::vector<std::uint8_t> BuildLevel2(const LzhMember& member) {
    std::vector<std::uint8_t> out;
    const std::size_t total = Level2HeaderSize(member.name.size());
    PutU16(out, static_cast<unsigned>(total));
    PutMethod(out, member.method);
    PutU32(out, member.compressedSize);
    PutU32(out, member.originalSize);
    PutU32(out, UnixTime32(member.modified));
    out.push_back(kArchiveAttribute);
    out.push_back(2);
    PutU16(out, member.crc);
    out.push_back(kOsUnix);
    // An extension's size counts its type byte, its data and the size field of the next: 1 + 2 + 2
    // here.
    PutU16(out, 5);  // the header CRC extension comes first
    out.push_back(0x00);
    const std::size_t crcOffset = out.size();
    PutU16(out, 0);
    PutU16(out, static_cast<unsigned>(3 + member.name.size()));
    out.push_back(0x01);
    out.insert(out.end(), member.name.begin(), member.name.end());
    // A next size of 0 ends the chain of extensions.
    PutU16(out, 0);
    // A total that is a multiple of 256 would start with a 0x00 byte, which
    // readers take for the end of the archive.
    if (out.size() < total) {
        out.push_back(0);
    }
    assert(out.size() == total);
    // The CRC covers the whole header, padding included, with its own field still zero, so nothing
    // may be changed after this except that field.
    const std::uint16_t crc = ComputeCrc16(out.data(), out.size());
    out[crcOffset] = static_cast<std::uint8_t>(crc);
    out[crcOffset + 1] = static_cast<std::uint8_t>(crc >> 8);
    return out;
}

}  // namespace

int HeaderLevelFor(std::size_t) {
    return 2;
}

std::size_t MemberHeaderSize(std::size_t nameBytes) {
    return HeaderLevelFor(nameBytes) == 0 ? kLevel0Fixed + nameBytes : Level2HeaderSize(nameBytes);
}

std::vector<std::uint8_t> BuildMemberHeader(const LzhMember& member) {
    return BuildMemberHeaderAtLevel(member, HeaderLevelFor(member.name.size()));
}

std::vector<std::uint8_t> BuildMemberHeaderAtLevel(const LzhMember& member, int level) {
    assert(!member.name.empty() && member.name.size() <= kMaxNameBytes);
    assert(level == 2 || (level == 0 && member.name.size() <= kMaxLevel0NameBytes));
    return level == 0 ? BuildLevel0(member) : BuildLevel2(member);
}

std::uint32_t DosDateTime(std::time_t t) {
    constexpr std::uint32_t kEarliest = 0x00210000;  // 1980-01-01 00:00:00
    constexpr std::uint32_t kLatest = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) |
                                      (59u << 5) | 29u;  // 2107-12-31 23:59:58
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        return kEarliest;
    }
    const int year = local.tm_year + 1900;
    if (year < 1980) {
        return kEarliest;
    }
    if (year > 2107) {
        return kLatest;
    }
    // Seven bits of year, four of month, five of day: 2024-03-05 gives 44 << 9 | 3 << 5 | 5 =
    // 0x5865.
    const std::uint32_t date = static_cast<std::uint32_t>(
        ((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // A leap second, 60, counts as 59, so the halved seconds stay within 29.
    const std::uint32_t time = static_cast<std::uint32_t>(
        (local.tm_hour << 11) | (local.tm_min << 5) | (std::min(local.tm_sec, 59) / 2));
    return date << 16 | time;
}
