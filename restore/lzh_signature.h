// Telling an LZH archive from any other bytes by its first member header.
//
// The decoded bytes of a symbol are taken for an archive only when they start
// with a header an extractor would take too: a level 0 or 1 header whose
// checksum byte is right, or a level 2 header whose header CRC is right, for
// one of the methods libarchive extracts (-lh0-, -lh5-, -lh6-, -lh7-). Any
// other bytes, a text that happens to start with "-lh5-" included, are the
// file itself.
#pragma once

#include <cstdint>
#include <span>

// True when `bytes` start with a sound member header as described above.
bool StartsWithLzhHeader(std::span<const std::uint8_t> bytes);
