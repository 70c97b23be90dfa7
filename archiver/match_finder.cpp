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
    // Only the heads need clearing: a chain reaches only positions entered since.
    head_.resize(std::size_t{1} << hashBits_);
    std::memset(head_.data(), 0, head_.size() * sizeof head_[0]);
    if (prev_.size() < size) {
        prev_.resize(size);
    }
    for (std::size_t pos = 0; pos < start; ++pos) {
        Insert(pos);
    }
}

inline std::uint32_t MatchFinder::HashAt(std::size_t pos) const {
    const std::uint32_t prefix = std::uint32_t{data_[pos]} | std::uint32_t{data_[pos + 1]} << 8 |
                                 std::uint32_t{data_[pos + 2]} << 16;
    return (prefix * 2654435761u) >> (32 - hashBits_);
}

inline void MatchFinder::Insert(std::size_t pos) {
    if (pos + kMinMatch > size_) {
        return;
    }
    const std::uint32_t hash = HashAt(pos);
    prev_[pos] = head_[hash];
    head_[hash] = static_cast<std::uint32_t>(pos + 1);
}

inline int MatchFinder::FindAndInsert(std::size_t pos, std::size_t end, int maxChain,
                                      MatchCandidate* out) {
    assert(end <= size_);
    const std::size_t limit = std::min<std::size_t>(kMaxMatch, end - pos);
    if (limit < static_cast<std::size_t>(kMinMatch)) {
        Insert(pos);
        return 0;
    }
    int count = 0;
    std::size_t best = kMinMatch - 1;
    const std::uint8_t* here = data_ + pos;
    const std::uint32_t hash = HashAt(pos);
    std::uint32_t entry = head_[hash];
    // Enters pos as Insert does, with the hash already at hand.
    prev_[pos] = entry;
    head_[hash] = static_cast<std::uint32_t>(pos + 1);
    // Entries are position + 1, so the oldest one in reach is the window's
    // first byte + 1; every entry below it, 0 (none) among them, ends the walk.
    const std::size_t oldest = pos > static_cast<std::size_t>(kWindowSize) ? pos - kWindowSize : 0;
    for (int steps = 0; entry > oldest && steps < maxChain; ++steps) {
        const std::size_t earlier = entry - 1;
        const std::uint8_t* there = data_ + earlier;
        entry = prev_[earlier];
        // A longer match must agree at the current best length first.
        if (there[best] != here[best]) {
            continue;
        }
        const std::size_t length = CommonLength(there, here, limit);
        if (length <= best) {
            continue;
        }
        best = length;
        if (count == kMaxCandidates) {
            // The shortest goes: the longer ones serve its lengths as well.
            std::copy(out + 1, out + count, out);
            --count;
        }
        out[count++] = {static_cast<std::uint16_t>(length),
                        static_cast<std::uint16_t>(pos - earlier - 1)};
        if (length == limit) {
            break;
        }
    }
    return count;
}

void MatchFinder::FindAll(const std::uint8_t* data, std::size_t start, std::size_t end,
                          int maxChain, int longMatch, CandidateList& out) {
    const std::size_t n = end - start;
    Reset(data, end, start);
    out.first.resize(n + 1);
    std::uint32_t* first = out.first.data();
    std::uint32_t used = 0;
    std::size_t searchFrom = start;
    for (std::size_t pos = start; pos < end; ++pos) {
        first[pos - start] = used;
        if (pos < searchFrom) {
            Insert(pos);
            continue;
        }
        // The search writes its candidates in place, after the ones before.
        if (out.all.size() < used + kMaxCandidates) {
            out.all.resize(2 * out.all.size() + n / 2 + kMaxCandidates);
        }
        MatchCandidate* found = out.all.data() + used;
        const int count = FindAndInsert(pos, end, maxChain, found);
        if (count == 0) {
            continue;
        }
        used += static_cast<std::uint32_t>(count);
        const std::size_t longest = found[count - 1].length;
        if (longest >= static_cast<std::size_t>(longMatch) || pos + longest == end) {
            searchFrom = pos + longest;
        }
    }
    first[n] = used;
}

}  // namespace lzh
