#include "lh5_encoder.h"

#include <algorithm>
#include <cstring>

namespace lzh {
namespace {

// Inputs that fit a symbol are far below the first stretch, so they get the
// thorough search; later stretches trade a little size for speed.
constexpr std::size_t kFirstStretchBytes = 40 * 1024;
constexpr std::size_t kStretchBytes = 32 * 1024;
static_assert(kFirstStretchBytes <= kMaxBlockSymbols && kStretchBytes <= kMaxBlockSymbols);
constexpr ParseEffort kThoroughEffort = {kWindowSize, 12, kMaxMatch};
constexpr ParseEffort kQuickEffort = {32, 1, 32};

constexpr std::size_t kDrainBytes = 64 * 1024;

}  // namespace

Lh5Encoder::Lh5Encoder(ByteSink& sink) : sink_(sink), buffer_(kWindowSize + kStretchBytes) {
    static_assert(kWindowSize + kStretchBytes >= kFirstStretchBytes);
}

bool Lh5Encoder::Write(const std::uint8_t* data, std::size_t size) {
    while (size > 0 && !failed_) {
        const std::size_t capacity =
            firstStretch_ ? kFirstStretchBytes : historyBytes_ + kStretchBytes;
        const std::size_t take = std::min(size, capacity - filled_);
        std::memcpy(buffer_.data() + filled_, data, take);
        filled_ += take;
        data += take;
        size -= take;
        if (filled_ == capacity) {
            CompressBuffered();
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

void Lh5Encoder::CompressBuffered() {
    if (filled_ == historyBytes_) {
        return;
    }
    parser_.Parse(buffer_.data(), historyBytes_, filled_,
                  firstStretch_ ? kThoroughEffort : kQuickEffort, parsed_);
    if (hasPending_) {
        WritePendingBlock(false);
    }
    std::swap(pending_, parsed_);
    hasPending_ = true;
}

void Lh5Encoder::WritePendingBlock(bool last) {
    if (last && IsMatch(pending_.symbols.back().code) && pending_.tables.p.single >= 0 &&
        pending_.tables.p.single <= 1 && (bits_.bitCount() + pending_.bits) % 8 == 0) {
        // One widely used extractor drops a last match whose distance takes
        // zero bits when the stream ends on a byte boundary. Two 1-bit
        // position classes make every distance cost a bit and avoid it.
        const int used = pending_.tables.p.single;
        CodeTable<kNP> p;
        p.lengths[static_cast<std::size_t>(used)] = 1;
        p.lengths[used == 0 ? 1u : 0u] = 1;
        pending_.tables.p = p;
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
    CompressBuffered();
    if (hasPending_) {
        WritePendingBlock(true);
    }
    bits_.PadToByte();
    Drain();
    return !failed_;
}

}  // namespace lzh
