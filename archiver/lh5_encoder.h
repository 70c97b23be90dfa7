// The streaming -lh5- compressor: input goes in in pieces of any size, the
// stream comes out through a ByteSink block by block. Memory stays bounded
// whatever the input size: the window, one stretch of input (at most 40 KiB)
// and the symbols of two blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bit_writer.h"
#include "lh5_parser.h"

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Takes `size` bytes; false when they could not be stored.
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
};

class Lh5Encoder {
  public:
    explicit Lh5Encoder(ByteSink& sink);

    // Adds input; returns false once the sink has failed.
    bool Write(const std::uint8_t* data, std::size_t size);

    // Codes what is left and pads the last byte. Returns false if the sink failed.
    bool Finish();

    // Bytes of stream written so far (after Finish: the whole stream).
    std::uint64_t streamBytes() const { return streamBytes_; }

  private:
    void CompressBuffered(bool last);
    void WritePendingBlock(bool last);
    bool EndsBadlyForOneExtractor(const ParsedBlock& block) const;
    void AvoidTheBadEnding();
    bool LongEnoughAtTheEnd(const ParsedBlock& block) const;
    static void GiveEverySymbolABit(ParsedBlock& block);
    void Drain();

    ByteSink& sink_;
    bool failed_ = false;
    std::vector<std::uint8_t> buffer_;  // window history, then the stretch being gathered
    std::size_t historyBytes_ = 0;
    std::size_t filled_ = 0;
    bool firstStretch_ = true;
    Lh5Parser parser_;
    ParsedBlock parsed_;
    ParsedBlock pending_;  // held back until it is known whether it is the last block
    bool hasPending_ = false;
    BitWriter bits_;
    std::uint64_t streamBytes_ = 0;
};
