// Length-limited Huffman code lengths and canonical code values, as the
// -lh5- tables need them: every code complete, no length above 16.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int kMaxHuffmanSymbols = 512;
inline constexpr int kMaxCodeLengthLimit = 16;

// Sets lengths[s] for every symbol s with frequencies[s] > 0 to a code length
// of 1 to maxLength (at most kMaxCodeLengthLimit) so that the total coded
// size is the smallest possible under that limit (a Huffman code, or
// package-merge where the limit binds), and the other lengths to 0.
// With two or more used symbols the code is complete (Kraft sum exactly 1);
// with one or none every length stays 0 and the caller sends the table in its
// single-symbol form. Returns the number of used symbols.
// Requires lengths.size() == frequencies.size() <= kMaxHuffmanSymbols and
// 2^maxLength >= used symbols. Works on the stack alone: no allocation.
int BuildLimitedLengths(std::span<const std::uint32_t> frequencies, int maxLength,
                        std::span<std::uint8_t> lengths);

// The canonical code of each symbol: shorter codes first, and among codes of
// one length, the lower symbol gets the lower value. Unused symbols get 0.
void BuildCanonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes);

// Kraft sum scaled to 2^16: 65536 means the code is complete.
std::uint32_t KraftSum(std::span<const std::uint8_t> lengths);
