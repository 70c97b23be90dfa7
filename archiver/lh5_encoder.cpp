#include "lh5_encoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Inputs that can fit a symbol are small, and packing them is part of making
// the symbol, so they get a short search: at most 16 chain steps a position,
// no search inside matches of 10 bytes or more, and one round of shortest
// paths priced by the lazy parse, which keeps them within one per cent of a
// search some thirty times as long. The first stretch of a larger input gets
// a thorough search, and later stretches trade a little size for speed.
constexpr std::size_t kFirstStretchBytes = 40 * 1024;
constexpr std::size_t kStretchBytes = 32 * 1024;
constexpr std::size_t kSmallInputBytes = 16 * 1024;
static_assert(kFirstStretchBytes <= kMaxBlockSymbols && kStretchBytes <= kMaxBlockSymbols);
static_assert(kFirstStretchBytes <= kMaxSearchBytes &&
              kWindowSize + kStretchBytes <= kMaxSearchBytes);
constexpr ParseEffort kSmallInputEffort = {16, 1, 10, 0};
constexpr ParseEffort kThoroughEffort = {kWindowSize, 12, kMaxMatch, 0};
constexpr ParseEffort kQuickEffort = {32, 1, 32, 0};

constexpr std::size_t kDrainBytes = 64 * 1024;

// A last stretch that codes this small joins the block before it.
constexpr std::uint64_t kSmallTailBits = 1024;

}  // namespace

Lh5Encoder::Lh5Encoder(ByteSink& sink) : sink_(sink) {
    static_assert(kWindowSize + kStretchBytes >= kFirstStretchBytes);
}

bool Lh5Encoder::Write(const std::uint8_t* data, std::size_t size) {
    while (size > 0 && !failed_) {
        const std::size_t capacity =
            firstStretch_ ? kFirstStretchBytes : historyBytes_ + kStretchBytes;
        const std::size_t take = std::min(size, capacity - filled_);
        // The buffer grows with the input, so a small one takes little memory.
        if (buffer_.size() < filled_ + take) {
            buffer_.resize(std::min(std::max(filled_ + take, 2 * buffer_.size()),
                                    kWindowSize + kStretchBytes));
        }
        std::memcpy(buffer_.data() + filled_, data, take);
        filled_ += take;
        data += take;
        size -= take;
        if (filled_ == capacity) {
            CompressBuffered(false);
            // Keep the last window's worth as history for the next stretch.
            const std::size_t keep = std::min<std::size_t>(filled_, kWindowSize);
            std::memmove(buffer_.data(), buffer_.data() + filled_ - keep, keep);
            historyBytes_ = keep;
            filled_ = keep;
            firstStretch_ = false;
        }
    }
    return !failed_;
}

void Lh5Encoder::CompressBuffered(bool last) {
    if (filled_ == historyBytes_) {
        return;
    }
    const ParseEffort& effort = !firstStretch_                ? kQuickEffort
                                : filled_ <= kSmallInputBytes ? kSmallInputEffort
                                                              : kThoroughEffort;
    parser_.Parse(buffer_.data(), historyBytes_, filled_, effort, parsed_);
    if (last && hasPending_ && parsed_.bits < kSmallTailBits &&
        pending_.symbols.size() + parsed_.symbols.size() <=
            static_cast<std::size_t>(kMaxBlockSymbols)) {
        // A tiny last block is what one extractor cannot take (see
        // LongEnoughAtTheEnd); the symbols of both blocks make one.
        pending_.symbols.insert(pending_.symbols.end(), parsed_.symbols.begin(),
                                parsed_.symbols.end());
        pending_.stats = CountSymbols(pending_.symbols);
        pending_.tables = ChooseTables(pending_.stats);
        pending_.bits = BlockBitCount(pending_.stats, pending_.tables);
        return;
    }
    if (hasPending_) {
        WritePendingBlock(false);
    }
    std::swap(pending_, parsed_);
    hasPending_ = true;
}

// libarchive loads 8 bytes at the start of every block and takes a shorter
// rest for the end of the data, so the last block must reach at least 8
// whole bytes past the byte it starts in. (A stream of one block shorter
// than 8 bytes is stored instead by the archive writer.)
bool Lh5Encoder::LongEnoughAtTheEnd(const ParsedBlock& block) const {
    const std::uint64_t start = bits_.bitCount();
    return start == 0 || (start + block.bits + 7) / 8 - (start + 7) / 8 >= 8;
}

// One widely used extractor drops the last symbol when the stream ends
// exactly on a byte boundary right after a part of it that took no bits: a
// distance of class 0 or 1 from a single-class P table, or a literal from a
// single-symbol C table.
bool Lh5Encoder::EndsBadlyForOneExtractor(const ParsedBlock& block) const {
    const Lh5Symbol last = block.symbols.back();
    const bool endsInNoBits = IsMatch(last.code)
                                  ? block.tables.p.single >= 0 && PositionClass(last.q) <= 1
                                  : block.tables.c.single >= 0;
    return endsInNoBits && (bits_.bitCount() + block.bits) % 8 == 0;
}

namespace {

// A complete code of two 1-bit codes: `used` and a neighbour, which costs
// little to send and gives `used` a bit.
template <int N>
CodeTable<N> TwoOneBitCodes(int used) {
    CodeTable<N> table;
    table.lengths[static_cast<std::size_t>(used)] = 1;
    table.lengths[static_cast<std::size_t>(used == 0 ? 1 : used - 1)] = 1;
    return table;
}

}  // namespace

void Lh5Encoder::AvoidTheBadEnding() {
    // Either the last symbol's part gets a 1-bit code...
    ParsedBlock oneBit = pending_;
    if (IsMatch(oneBit.symbols.back().code)) {
        oneBit.tables.p = TwoOneBitCodes<kNP>(oneBit.tables.p.single);
    } else {
        oneBit.tables.c = TwoOneBitCodes<kNC>(oneBit.tables.c.single);
        ChooseTTable(oneBit.tables);
    }
    oneBit.bits = BlockBitCount(oneBit.stats, oneBit.tables);

    // ...or a last match ends on literals instead: one byte shorter, or its
    // bytes as literals when it is as short as a match can be. The last
    // bytes of the input are still at the end of the buffer.
    const Lh5Symbol match = pending_.symbols.back();
    if (!IsMatch(match.code)) {
        pending_ = std::move(oneBit);
        return;
    }
    ParsedBlock literalEnd = pending_;
    const int length = MatchLength(match.code);
    const int asLiterals = length > kMinMatch ? 1 : length;
    literalEnd.symbols.pop_back();
    if (asLiterals == 1) {
        literalEnd.symbols.push_back({static_cast<std::uint16_t>(MatchCode(length - 1)), match.q});
    }
    for (int k = asLiterals; k > 0; --k) {
        literalEnd.symbols.push_back({buffer_[filled_ - static_cast<std::size_t>(k)], 0});
    }
    literalEnd.stats = CountSymbols(literalEnd.symbols);
    literalEnd.tables = ChooseTables(literalEnd.stats);
    literalEnd.bits = BlockBitCount(literalEnd.stats, literalEnd.tables);

    const auto bytesWith = [this](const ParsedBlock& block) {
        return (bits_.bitCount() + block.bits + 7) / 8;
    };
    const bool literalsBetter =
        literalEnd.symbols.size() <= static_cast<std::size_t>(kMaxBlockSymbols) &&
        !EndsBadlyForOneExtractor(literalEnd) && bytesWith(literalEnd) < bytesWith(oneBit);
    pending_ = literalsBetter ? std::move(literalEnd) : std::move(oneBit);
}

// Single-form tables make symbols free; two 1-bit codes instead make each
// cost a bit, which lengthens a last block of few bits.
void Lh5Encoder::GiveEverySymbolABit(ParsedBlock& block) {
    if (block.tables.c.single >= 0) {
        block.tables.c = TwoOneBitCodes<kNC>(block.tables.c.single);
        ChooseTTable(block.tables);
    }
    bool hasMatches = false;
    for (std::uint32_t count : block.stats.p) {
        hasMatches = hasMatches || count > 0;
    }
    if (block.tables.p.single >= 0 && hasMatches) {
        block.tables.p = TwoOneBitCodes<kNP>(block.tables.p.single);
    }
    block.bits = BlockBitCount(block.stats, block.tables);
}

void Lh5Encoder::WritePendingBlock(bool last) {
    if (last && EndsBadlyForOneExtractor(pending_)) {
        AvoidTheBadEnding();
    }
    if (last && !LongEnoughAtTheEnd(pending_)) {
        GiveEverySymbolABit(pending_);
    }
    WriteBlock(bits_, pending_.symbols, pending_.tables);
    hasPending_ = false;
    if (bits_.bytes().size() >= kDrainBytes) {
        Drain();
    }
}

void Lh5Encoder::Drain() {
    std::vector<std::uint8_t>& bytes = bits_.bytes();
    if (!failed_ && !bytes.empty() && !sink_.Write(bytes.data(), bytes.size())) {
        failed_ = true;
    }
    streamBytes_ += bytes.size();
    bytes.clear();
}

bool Lh5Encoder::Finish() {
    if (failed_) {
        return false;
    }
    CompressBuffered(true);
    if (hasPending_) {
        WritePendingBlock(true);
    }
    bits_.PadToByte();
    Drain();
    return !failed_;
}
