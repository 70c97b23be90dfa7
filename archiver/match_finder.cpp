#include "match_finder.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "lh5_format.h"

namespace lzh {
namespace {

// How many of the first `limit` bytes at `a` and `b` agree, eight at a time.
std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t length = 0;
    while (length + 8 <= limit) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) {
            // The first differing byte is the lowest one in memory order.
            const std::uint64_t difference = x ^ y;
            return length + static_cast<std::size_t>(std::endian::native == std::endian::little
                                                         ? std::countr_zero(difference)
                                                         : std::countl_zero(difference)) /
                                8;
        }
        length += 8;
    }
    while (length < limit && a[length] == b[length]) {
        ++length;
    }
    return length;
}

}  // namespace

void MatchFinder::Reset(const std::uint8_t* data, std::size_t size, std::size_t start) {
    data_ = data;
    size_ = size;
    hashBits_ = std::clamp(static_cast<int>(std::bit_width(size)), kMinHashBits, kMaxHashBits);
    head_.assign(std::size_t{1} << hashBits_, 0);
    prev_.resize(size);
    for (std::size_t pos = 0; pos < start; ++pos) {
        Insert(pos);
    }
}

std::uint32_t MatchFinder::HashAt(std::size_t pos) const {
    const std::uint32_t prefix = std::uint32_t{data_[pos]} | std::uint32_t{data_[pos + 1]} << 8 |
                                 std::uint32_t{data_[pos + 2]} << 16;
    return (prefix * 2654435761u) >> (32 - hashBits_);
}

void MatchFinder::Insert(std::size_t pos) {
    if (pos + kMinMatch > size_) {
        return;
    }
    const std::uint32_t hash = HashAt(pos);
    prev_[pos] = head_[hash];
    head_[hash] = static_cast<std::uint32_t>(pos + 1);
}

int MatchFinder::FindAndInsert(std::size_t pos, std::size_t end, int maxChain,
                               MatchCandidate* out) {
    assert(end <= size_);
    const std::size_t limit = std::min<std::size_t>(kMaxMatch, end - pos);
    if (limit < static_cast<std::size_t>(kMinMatch)) {
        Insert(pos);
        return 0;
    }
    MatchCandidate found[kMaxMatch];
    int count = 0;
    std::size_t best = kMinMatch - 1;
    const std::uint8_t* here = data_ + pos;
    const std::uint32_t hash = HashAt(pos);
    std::uint32_t entry = head_[hash];
    for (int steps = 0; entry != 0 && steps < maxChain; ++steps) {
        const std::size_t earlier = entry - 1;
        const std::size_t distance = pos - earlier;
        if (distance > static_cast<std::size_t>(kWindowSize)) {
            break;
        }
        const std::uint8_t* there = data_ + earlier;
        // A longer match must agree at the current best length first.
        if (there[best] == here[best]) {
            const std::size_t length = CommonLength(there, here, limit);
            if (length > best) {
                best = length;
                found[count++] = {static_cast<std::uint16_t>(length),
                                  static_cast<std::uint16_t>(distance - 1)};
                if (length == limit) {
                    break;
                }
            }
        }
        entry = prev_[earlier];
    }
    // Enters pos as Insert does, with the hash already at hand.
    prev_[pos] = head_[hash];
    head_[hash] = static_cast<std::uint32_t>(pos + 1);
    const int kept = std::min(count, kMaxCandidates);
    std::copy(found + (count - kept), found + count, out);
    return kept;
}

}  // namespace lzh
