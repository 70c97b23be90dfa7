#include "match_finder.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "lh5_format.h"

namespace {

std::uint64_t Load64(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// The index of the first differing byte of two words loaded from memory,
// given their nonzero difference: the lowest byte in memory order.
std::size_t FirstDifferentByte(std::uint64_t difference) {
    return static_cast<std::size_t>(std::endian::native == std::endian::little
                                        ? std::countr_zero(difference)
                                        : std::countl_zero(difference)) /
           8;
}

// How many of the first `limit` bytes at `a` and `b` agree, eight at a time.
std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t length = 0;
    while (length + 8 <= limit) {
        const std::uint64_t difference = Load64(a + length) ^ Load64(b + length);
        if (difference != 0) {
            return length + FirstDifferentByte(difference);
        }
        length += 8;
    }
    while (length < limit && a[length] == b[length]) {
        ++length;
    }
    return length;
}

}  // namespace

// The three bytes at pos, the first the highest.
inline std::uint32_t MatchFinder::PrefixAt(std::size_t pos) const {
    return std::uint32_t{data_[pos]} << 16 | std::uint32_t{data_[pos + 1]} << 8 | data_[pos + 2];
}

inline std::uint32_t MatchFinder::HashOf(std::uint32_t prefix) const {
    return (prefix * 2654435761u) >> (32 - hashBits_);
}

void MatchFinder::Reset(const std::uint8_t* data, std::size_t size, std::size_t start) {
    data_ = data;
    hashBits_ = std::clamp(static_cast<int>(std::bit_width(size)), kMinHashBits, kMaxHashBits);
    // Only the heads need clearing: a chain reaches only positions entered since.
    head_.resize(std::size_t{1} << hashBits_);
    std::memset(head_.data(), 0, head_.size() * sizeof head_[0]);
    if (prev_.size() < size) {
        prev_.resize(size);
    }
    for (std::size_t pos = 0; pos < start; ++pos) {
        const std::uint32_t hash = HashOf(PrefixAt(pos));
        prev_[pos] = head_[hash];
        head_[hash] = static_cast<std::uint16_t>(pos + 1);
    }
}

// Walks the chain from `entry`, the latest earlier position + 1 with the
// prefix of `pos`. Whether an earlier position gives a longer match is much
// like a coin toss, so each step measures its match without a branch on it:
// eight bytes at once, and only a match of eight or more takes a loop.
inline int MatchFinder::FindFromChain(std::size_t pos, std::size_t end, std::size_t entry,
                                      int maxChain, MatchCandidate* out) const {
    const std::size_t limit = std::min<std::size_t>(kMaxMatch, end - pos);
    if (limit < 8) {
        return FindShortFromChain(pos, limit, entry, maxChain, out);
    }
    const std::uint8_t* here = data_ + pos;
    const std::uint16_t* prev = prev_.data();
    const std::uint64_t head = Load64(here);
    const std::size_t oldest = pos > static_cast<std::size_t>(kWindowSize) ? pos - kWindowSize : 0;
    int count = 0;
    std::size_t best = kMinMatch - 1;
    for (int steps = maxChain; entry > oldest && steps > 0; --steps) {
        const std::size_t earlier = entry - 1;
        const std::uint8_t* there = data_ + earlier;
        entry = prev[earlier];
        const std::uint64_t difference = Load64(there) ^ head;
        std::size_t length = difference == 0 ? 8 : FirstDifferentByte(difference);
        if (length == 8) [[unlikely]] {
            length = 8 + CommonLength(there + 8, here + 8, limit - 8);
        }
        // Written every step, kept only when longer than every nearer one.
        out[count] = {static_cast<std::uint16_t>(length),
                      static_cast<std::uint16_t>(pos - earlier - 1)};
        const bool longer = length > best;
        count += longer ? 1 : 0;
        best = longer ? length : best;
        if (count == kMaxCandidates || length == limit) [[unlikely]] {
            if (length == limit) {
                break;
            }
            // The shortest goes: the longer ones serve its lengths as well.
            std::copy(out + 1, out + count, out);
            --count;
        }
    }
    return count;
}

// The same walk for a position within eight bytes of the end.
int MatchFinder::FindShortFromChain(std::size_t pos, std::size_t limit, std::size_t entry,
                                    int maxChain, MatchCandidate* out) const {
    const std::uint8_t* here = data_ + pos;
    const std::size_t oldest = pos > static_cast<std::size_t>(kWindowSize) ? pos - kWindowSize : 0;
    int count = 0;
    std::size_t best = kMinMatch - 1;
    for (int steps = maxChain; entry > oldest && steps > 0; --steps) {
        const std::size_t earlier = entry - 1;
        entry = prev_[earlier];
        const std::size_t length = CommonLength(data_ + earlier, here, limit);
        if (length > best) {
            best = length;
            out[count++] = {static_cast<std::uint16_t>(length),
                            static_cast<std::uint16_t>(pos - earlier - 1)};
            if (length == limit) {
                break;
            }
        }
    }
    return count;
}

void MatchFinder::FindAll(const std::uint8_t* data, std::size_t start, std::size_t end,
                          int maxChain, int longMatch, CandidateList& out) {
    assert(end <= kMaxSearchBytes);
    const std::size_t n = end - start;
    out.first.resize(n + 1);
    std::uint32_t* first = out.first.data();
    std::uint32_t used = 0;
    std::size_t pos = start;
    // The last kMinMatch - 1 positions start no match; the history before
    // start has at least kMinMatch bytes after each of its positions.
    if (n >= static_cast<std::size_t>(kMinMatch)) {
        Reset(data, end, start);
        std::uint16_t* head = head_.data();
        std::uint16_t* prev = prev_.data();
        const std::size_t searchEnd = end - kMinMatch + 1;
        std::size_t searchFrom = start;
        // The prefix is rolled in one byte a position.
        std::uint32_t prefix = std::uint32_t{data[pos]} << 8 | data[pos + 1];
        for (; pos < searchEnd; ++pos) {
            first[pos - start] = used;
            prefix = (prefix & 0xFFFFu) << 8 | data[pos + 2];
            const std::uint32_t hash = HashOf(prefix);
            const std::uint16_t entry = head[hash];
            prev[pos] = entry;
            head[hash] = static_cast<std::uint16_t>(pos + 1);
            if (pos < searchFrom) {
                continue;
            }
            // The search writes its candidates in place, after the ones before.
            if (out.all.size() < used + kMaxCandidates) {
                out.all.resize(2 * out.all.size() + n / 2 + kMaxCandidates);
            }
            MatchCandidate* found = out.all.data() + used;
            const int count = FindFromChain(pos, end, entry, maxChain, found);
            if (count == 0) {
                continue;
            }
            used += static_cast<std::uint32_t>(count);
            const std::size_t longest = found[count - 1].length;
            if (longest >= static_cast<std::size_t>(longMatch) || pos + longest == end) {
                searchFrom = pos + longest;
            }
        }
    }
    for (; pos <= end; ++pos) {
        first[pos - start] = used;
    }
}
