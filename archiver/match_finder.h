// Hash chains over 3-byte prefixes in one buffer: for a position, the earlier
// positions within the 8 KiB window that start with the same bytes, nearest
// first, and from them the matches that are longer than every nearer one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct MatchCandidate {
    std::uint16_t length;  // 3-256
    std::uint16_t q;       // distance - 1
};

// Candidates kept per position. They come out with growing length and
// distance; when there are more, the shortest are dropped, because a longer
// match also serves every shorter length at its own distance.
inline constexpr int kMaxCandidates = 32;

// The candidates of each position of a stretch: those of the stretch's k-th
// position are all[first[k]] up to all[first[k + 1]].
struct CandidateList {
    std::vector<std::uint32_t> first;
    std::vector<MatchCandidate> all;
};

// Positions are kept in 16 bits, as position + 1: the buffers searched hold
// at most this many bytes.
inline constexpr std::size_t kMaxSearchBytes = 65535;

class MatchFinder {
  public:
    // Finds the candidates of every position of data[start, end) that end at
    // or before `end`, with data[0, start) as history, looking at no more
    // than maxChain earlier positions each. A match of longMatch bytes or more
    // is taken as found: the positions inside it are entered but not searched.
    void FindAll(const std::uint8_t* data, std::size_t start, std::size_t end, int maxChain,
                 int longMatch, CandidateList& out);

  private:
    // Up to two chain heads per position of the buffer, at most 2^15: a
    // small input gets a small table, quick to clear and to reach.
    static constexpr int kMinHashBits = 10;
    static constexpr int kMaxHashBits = 15;

    // Starts over on `size` bytes of `data`, entering the positions before
    // `start` (the history) into the chains.
    void Reset(const std::uint8_t* data, std::size_t size, std::size_t start);
    std::uint32_t PrefixAt(std::size_t pos) const;
    std::uint32_t HashOf(std::uint32_t prefix) const;
    // The matches at `pos` that end at or before `end`, from the chain that
    // `entry` starts, up to kMaxCandidates written into `out` (longest
    // last); returns their number.
    int FindFromChain(std::size_t pos, std::size_t end, std::size_t entry, int maxChain,
                      MatchCandidate* out) const;
    int FindShortFromChain(std::size_t pos, std::size_t limit, std::size_t entry, int maxChain,
                           MatchCandidate* out) const;

    const std::uint8_t* data_ = nullptr;
    int hashBits_ = kMaxHashBits;
    // Half-width entries keep both tables small enough for the nearest cache.
    std::vector<std::uint16_t> head_;  // per hash: position + 1 of the latest entry, 0 for none
    std::vector<std::uint16_t> prev_;  // per position: position + 1 of the previous one
};
