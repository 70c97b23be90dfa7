// Bit sinks for the -lh5- stream, which is packed most significant bit first:
// BitWriter collects the bytes, BitCounter only counts, so that the size of a
// block can be had from the same code that writes it.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

namespace lzh {

class BitWriter {
  public:
    // Appends the low `width` bits of `value` (width 0-32), first bit first.
    void Put(std::uint32_t value, int width) {
        assert(width >= 0 && width <= 32);
        if (width == 0) {
            return;
        }
        pending_ = (pending_ << width) | (value & ((std::uint64_t{1} << width) - 1));
        pendingBits_ += width;
        bitCount_ += static_cast<std::uint64_t>(width);
        while (pendingBits_ >= 8) {
            pendingBits_ -= 8;
            bytes_.push_back(static_cast<std::uint8_t>(pending_ >> pendingBits_));
        }
        pending_ &= (std::uint64_t{1} << pendingBits_) - 1;
    }

    // Fills the last byte with 0 bits; the stream ends there.
    void PadToByte() {
        if (pendingBits_ > 0) {
            Put(0, 8 - pendingBits_);
        }
    }

    std::uint64_t bitCount() const { return bitCount_; }

    // The completed bytes; the caller may drain them (clear the vector).
    std::vector<std::uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t pending_ = 0;
    int pendingBits_ = 0;
    std::uint64_t bitCount_ = 0;
};

class BitCounter {
  public:
    void Put(std::uint32_t /*value*/, int width) { bitCount_ += static_cast<std::uint64_t>(width); }
    std::uint64_t bitCount() const { return bitCount_; }

  private:
    std::uint64_t bitCount_ = 0;
};

}  // namespace lzh
