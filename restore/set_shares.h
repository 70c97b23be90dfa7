// How the message of a structured-append set is shared among its data members: in order, the
// first length % total shares one byte longer than the others. Writing a set and rebuilding its
// missing members from recovery symbols both follow it.
#pragma once

#include <cstddef>
#include <cstdint>

struct SymbolShare {
    std::size_t offset;  // first byte of the message in this symbol
    std::size_t length;  // bytes in this symbol, at least 1
};

// The share of member `position` (0 to total - 1) of a message of `length` bytes in `total`
// data members.
constexpr SymbolShare ShareOf(std::size_t length, std::int32_t total, std::int32_t position) {
    const std::size_t count = static_cast<std::size_t>(total);
    const std::size_t at = static_cast<std::size_t>(position);
    const std::size_t shorter = length / count;
    const std::size_t longerShares = length % count;
    const std::size_t offset = at * shorter + (at < longerShares ? at : longerShares);
    return {offset, shorter + (at < longerShares ? 1 : 0)};
}
