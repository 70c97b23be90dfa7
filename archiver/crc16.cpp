/*
 * Computes the checksum bytewise from a table built at compile time, keeping the state in crc_ so
 * that data can arrive in pieces.
 */
#include "crc16.h"

#include <array>

namespace {

constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            // Byte 1 becomes 0xA001, then 0xF001, and after eight steps 0xC0C1, as asserted below.
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001u : crc >> 1;
        }
        table[byte] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0xC0C1 && kCrcTable[255] == 0x4040);

}  // namespace

void Crc16::Update(const std::uint8_t* data, std::size_t size) {
    unsigned crc = crc_;
    for (std::size_t i = 0; i < size; ++i) {
        // One lookup replaces eight single-bit steps.
        crc = (crc >> 8) ^ kCrcTable[(crc ^ data[i]) & 0xFF];
    }
    crc_ = static_cast<std::uint16_t>(crc);
}

std::uint16_t ComputeCrc16(const std::uint8_t* data, std::size_t size) {
    Crc16 crc;
    crc.Update(data, size);
    return crc.value();
}
