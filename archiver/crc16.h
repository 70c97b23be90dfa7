// CRC-16/ARC: reflected polynomial 0xA001 (x^16 + x^15 + x^2 + 1), initial
// value 0, no final XOR. LZH archives use it for the member data and for the
// level 2 header. The CRC of "123456789" is 0xBB3D.
#pragma once

#include <cstddef>
#include <cstdint>

class Crc16 {
  public:
    void Update(const std::uint8_t* data, std::size_t size);
    std::uint16_t value() const { return crc_; }

  private:
    std::uint16_t crc_ = 0;
};

std::uint16_t ComputeCrc16(const std::uint8_t* data, std::size_t size);
