// Bit sinks for the -lh5- stream, which is packed most significant bit first:
// BitWriter collects the bytes, BitCounter only counts, so that the size of a
// block can be had from the same code that writes it.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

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
        // Bits leave four bytes at a time, which fewer than 64 ever wait for.
        if (pendingBits_ >= 32) {
            pendingBits_ -= 32;
            const auto word = static_cast<std::uint32_t>(pending_ >> pendingBits_);
            const std::uint8_t out[4] = {
                static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
            bytes_.insert(bytes_.end(), out, out + 4);
            pending_ &= (std::uint64_t{1} << pendingBits_) - 1;
        }
    }

    // Fills the last byte with 0 bits and moves every waiting byte to
    // bytes(); the stream ends there.
    void PadToByte() {
        if (pendingBits_ % 8 != 0) {
            Put(0, 8 - pendingBits_ % 8);
        }
        for (; pendingBits_ > 0; pendingBits_ -= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(pending_ >> (pendingBits_ - 8)));
        }
        pending_ = 0;
    }

    std::uint64_t bitCount() const { return bitCount_; }

    // Completed bytes (up to three more wait until PadToByte); the caller may
    // drain them (clear the vector).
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
