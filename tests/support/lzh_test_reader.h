// An independent reader of one-member LZH archives for round-trip tests. It
// checks what the strictest extractor checks: header checksums and CRCs, the
// end marker, complete Huffman codes, counts in range, zero runs inside the
// table, no empty block, no stray bytes after the stream, and the data CRC.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct LzhTestMember {
    int level = -1;
    std::string method;  // "-lh0-" or "-lh5-"
    std::uint32_t compressedSize = 0;
    std::uint32_t originalSize = 0;
    std::uint32_t time = 0;  // DOS date/time (level 0) or Unix time (level 2)
    std::uint16_t crc = 0;
    std::string name;
    std::size_t headerSize = 0;
    std::vector<std::uint8_t> data;  // decoded
    int blocks = 0;                  // -lh5- blocks in the stream
};

// Returns an empty string on success, else what is wrong.
std::string ReadLzhArchive(std::span<const std::uint8_t> archive, LzhTestMember& member);

// Decodes a -lh5- stream that must rebuild exactly originalSize bytes.
// `zeroBitEnd`, when given, tells whether the stream ends exactly on a byte
// boundary right after a symbol whose last part took no bits (a distance of
// class 0 or 1 from a single-class P table, or a literal from a
// single-symbol C table): one extractor then drops that symbol.
std::string DecodeLh5Stream(std::span<const std::uint8_t> stream, std::size_t originalSize,
                            std::vector<std::uint8_t>& out, int& blocks,
                            bool* zeroBitEnd = nullptr);

// CRC-16/ARC, bit by bit.
std::uint16_t ReferenceCrc16(std::span<const std::uint8_t> data);
