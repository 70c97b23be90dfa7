// LZH archives built byte by byte, so that a test can give a member any name,
// size or CRC, including ones the project's archiver would never write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crc16.h"

struct HandMadeMember {
    std::string name;
    std::string data;
    std::int64_t declaredSizeChange = 0;  // added to the original size in the header
    std::uint16_t crcChange = 0;          // XORed into the data CRC
};

// One level 0 member header (stored, -lh0-) followed by its data. The time
// stamp is 2026-01-02 03:04:06 local time.
inline std::vector<std::uint8_t> Level0Member(const HandMadeMember& m) {
    std::vector<std::uint8_t> b;
    const auto u16 = [&b](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b.push_back(static_cast<std::uint8_t>(22 + m.name.size()));
    b.push_back(0);  // the checksum, filled in below
    b.insert(b.end(), {'-', 'l', 'h', '0', '-'});
    u32(static_cast<std::uint32_t>(m.data.size()));
    u32(static_cast<std::uint32_t>(static_cast<std::int64_t>(m.data.size()) +
                                   m.declaredSizeChange));
    u32(0x5C221883);
    b.push_back(0x20);
    b.push_back(0);  // level
    b.push_back(static_cast<std::uint8_t>(m.name.size()));
    b.insert(b.end(), m.name.begin(), m.name.end());
    const auto* data = reinterpret_cast<const std::uint8_t*>(m.data.data());
    u16(ComputeCrc16(data, m.data.size()) ^ m.crcChange);
    unsigned sum = 0;
    for (std::size_t i = 2; i < b.size(); ++i) {
        sum += b[i];
    }
    b[1] = static_cast<std::uint8_t>(sum);
    b.insert(b.end(), data, data + m.data.size());
    return b;
}

// The members one after another and the end mark.
inline std::vector<std::uint8_t> HandMadeArchive(const std::vector<HandMadeMember>& members) {
    std::vector<std::uint8_t> archive;
    for (const HandMadeMember& m : members) {
        const std::vector<std::uint8_t> bytes = Level0Member(m);
        archive.insert(archive.end(), bytes.begin(), bytes.end());
    }
    archive.push_back(0);
    return archive;
}
