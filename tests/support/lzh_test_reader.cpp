/*
 * Takes apart a one-member archive held in memory and rebuilds its data, stopping at the first
 * rule the bytes break and naming it in the returned text. ReadLzhArchive checks the header and
 * the end marker, cuts out the body, copies it or passes it to DecodeLh5Stream, and last compares
 * the CRC of the result with the stored one. DecodeLh5Stream draws everything from one BitReader,
 * whose position only moves forward, so the tables and symbols of a block must be read in exactly
 * the order they were written. The three Decoders last for one block, while the output carries
 * over, so a match can reach back into earlier blocks.
 */
#include "lzh_test_reader.h"

#include <array>

namespace {

// Takes bits from the highest of each byte to the lowest, and the first bit read becomes the
// highest of the value: from the byte 0xA0, Read(3) gives 5.
class BitReader {
  public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    // On false the bits that were left have been consumed and `value` holds only part of the
    // number, so callers give up instead of trying again.
    bool Read(int width, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < width; ++i) {
            if (position >= bytes.size() * 8) {
                return false;
            }
            const int bit = (bytes[position / 8] >> (7 - position % 8)) & 1;
            value = value << 1 | static_cast<std::uint32_t>(bit);
            ++position;
        }
        return true;
    }
    // Read checks the end before each step, so `position` never passes it and the subtraction
    // cannot wrap.
    std::size_t Left() const { return bytes.size() * 8 - position; }
    bool RestIsZero() const {
        for (std::size_t p = position; p < bytes.size() * 8; ++p) {
            if ((bytes[p / 8] >> (7 - p % 8)) & 1) {
                return false;
            }
        }
        return true;
    }

  private:
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

// A canonical Huffman decoder; single form when `single` >= 0.
struct Decoder {
    // The table readers set this directly, without calling Build, when the table names just one
    // symbol; Decode then consumes no bits.
    int single = -1;
    // Indexed by code length from 1 to 16; entry 0 stays 0 because a length of 0 means the symbol
    // has no code.
    std::array<int, 17> count{};
    std::vector<int> sorted;

    // Each code of length n takes 2^(16-n) of 65536 shares, and a complete code uses them all:
    // lengths 1, 2, 2 give 32768 + 16384 + 16384. A lone symbol of length 1 gives only 32768 and
    // is refused, as is a table of zeros, so one symbol can only come in the single form.
    std::string Build(const std::vector<int>& lengths) {
        single = -1;
        count.fill(0);
        sorted.clear();
        std::uint32_t kraft = 0;
        for (int length : lengths) {
            if (length > 16) {
                return "code length over 16";
            }
            if (length > 0) {
                ++count[static_cast<std::size_t>(length)];
                kraft += 1u << (16 - length);
            }
        }
        if (kraft != 65536) {
            return "incomplete or oversubscribed code";
        }
        // Canonical codes are handed out by length and then by symbol number, so this order lets
        // Decode turn a code into an index.
        for (int length = 1; length <= 16; ++length) {
            for (std::size_t s = 0; s < lengths.size(); ++s) {
                if (lengths[s] == length) {
                    sorted.push_back(static_cast<int>(s));
                }
            }
        }
        return {};
    }

    bool Decode(BitReader& in, int& symbol) const {
        if (single >= 0) {
            symbol = single;
            return true;
        }
        // `first` is the lowest code of the current length and `index` is where that length starts
        // in `sorted`. With lengths 1, 2, 2 and the bits 1, 0: at length 1 the code 1 is not below
        // the count 1, so index becomes 1, first 2 and code 2; at length 2 the code is still 2,
        // which gives sorted[1], symbol 1.
        int code = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length <= 16; ++length) {
            std::uint32_t bit = 0;
            if (!in.Read(1, bit)) {
                return false;
            }
            code |= static_cast<int>(bit);
            const int n = count[static_cast<std::size_t>(length)];
            if (code - first < n) {
                symbol = sorted[static_cast<std::size_t>(index + code - first)];
                return true;
            }
            index += n;
            first = (first + n) << 1;
            code <<= 1;
        }
        return false;
    }
};

// Three bits hold 0 to 6 directly. A 7 is followed by one-bits that each add 1, up to a zero bit:
// 111 0 is 7 and 111 110 is 9. Nine ones reach 16, and a tenth is refused.
bool ReadLengthValue(BitReader& in, int& length) {
    std::uint32_t value = 0;
    if (!in.Read(3, value)) {
        return false;
    }
    length = static_cast<int>(value);
    if (length == 7) {
        std::uint32_t bit = 0;
        for (;;) {
            if (!in.Read(1, bit)) {
                return false;
            }
            if (bit == 0) {
                break;
            }
            if (++length > 16) {
                return false;
            }
        }
    }
    return true;
}

// The T table (withSkip) or the P table.
std::string ReadSmallTable(BitReader& in, int countBits, int maxCount, bool withSkip,
                           Decoder& decoder) {
    std::uint32_t n = 0;
    if (!in.Read(countBits, n)) {
        return "truncated table";
    }
    if (n == 0) {
        std::uint32_t symbol = 0;
        if (!in.Read(countBits, symbol)) {
            return "truncated table";
        }
        if (static_cast<int>(symbol) >= maxCount) {
            return "single symbol out of range";
        }
        decoder.single = static_cast<int>(symbol);
        return {};
    }
    if (static_cast<int>(n) > maxCount) {
        return "table count out of range";
    }
    // Symbols from n on keep length 0 and so get no code.
    std::vector<int> lengths(static_cast<std::size_t>(maxCount), 0);
    for (std::uint32_t s = 0; s < n;) {
        int length = 0;
        if (!ReadLengthValue(in, length)) {
            return "bad length value";
        }
        lengths[s++] = length;
        // Two bits after the third length tell how many of the next symbols, 0 to 3, have length
        // 0. They are present even when n is 3, and then must be 0.
        if (withSkip && s == 3) {
            std::uint32_t skip = 0;
            if (!in.Read(2, skip)) {
                return "truncated table";
            }
            if (s + skip > n) {
                return "skip past the table";
            }
            s += skip;
        }
    }
    return decoder.Build(lengths);
}

std::string ReadCTable(BitReader& in, const Decoder& t, Decoder& c) {
    std::uint32_t n = 0;
    if (!in.Read(9, n)) {
        return "truncated C table";
    }
    if (n == 0) {
        std::uint32_t symbol = 0;
        if (!in.Read(9, symbol)) {
            return "truncated C table";
        }
        if (symbol >= 510) {
            return "single C symbol out of range";
        }
        c.single = static_cast<int>(symbol);
        return {};
    }
    if (n > 510) {
        return "C count out of range";
    }
    std::vector<int> lengths(510, 0);
    for (std::uint32_t s = 0; s < n;) {
        int symbol = 0;
        if (!t.Decode(in, symbol)) {
            return "bad T code";
        }
        // T symbol 0 is one zero length, 1 is a run of 3 to 18 and 2 a run of 20 or more, so 19
        // zeros take two symbols. Symbols from 3 on stand for the length symbol - 2, which makes
        // 18, the highest, a length of 16.
        std::uint32_t run = 1;
        if (symbol == 1 || symbol == 2) {
            std::uint32_t extra = 0;
            if (!in.Read(symbol == 1 ? 4 : 9, extra)) {
                return "truncated C table";
            }
            run = symbol == 1 ? extra + 3 : extra + 20;
        }
        if (symbol <= 2) {
            if (s + run > n) {
                return "zero run past n_C";
            }
            s += run;
        } else {
            lengths[s++] = symbol - 2;
        }
    }
    return c.Build(lengths);
}

}  // namespace

// Starts from 0 and shifts the low bit out first, with no final inversion, so empty data gives 0.
std::uint16_t ReferenceCrc16(std::span<const std::uint8_t> data) {
    unsigned crc = 0;
    for (std::uint8_t byte : data) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
    }
    return static_cast<std::uint16_t>(crc);
}

std::string DecodeLh5Stream(std::span<const std::uint8_t> stream, std::size_t originalSize,
                            std::vector<std::uint8_t>& out, int& blocks, bool* zeroBitEnd) {
    out.clear();
    bool lastTookNoBits = false;
    blocks = 0;
    BitReader in(stream);
    // With an original size of 0 no block is read, and the stream may then hold no more than 7
    // zero bits.
    while (out.size() < originalSize) {
        // libarchive loads 8 bytes at the start of a block and takes fewer
        // for the end of the data. Whole bytes after the current one count.
        if (blocks > 0 && in.Left() / 8 < 8) {
            return "a block starts fewer than 8 bytes before the end";
        }
        std::uint32_t symbols = 0;
        if (!in.Read(16, symbols)) {
            return "truncated block";
        }
        if (symbols == 0) {
            return "block with S = 0";
        }
        ++blocks;
        // New decoders for each block keep a `single` from the block before from overriding a
        // table that is now built from lengths. T comes first because the lengths of C are coded
        // with it.
        Decoder t;
        Decoder c;
        Decoder p;
        if (std::string e = ReadSmallTable(in, 5, 19, true, t); !e.empty()) {
            return "T: " + e;
        }
        if (std::string e = ReadCTable(in, t, c); !e.empty()) {
            return "C: " + e;
        }
        if (std::string e = ReadSmallTable(in, 4, 14, false, p); !e.empty()) {
            return "P: " + e;
        }
        for (std::uint32_t i = 0; i < symbols; ++i) {
            int code = 0;
            if (!c.Decode(in, code)) {
                return "bad C code";
            }
            // A literal from a single-symbol C table takes no bits at all.
            lastTookNoBits = c.single >= 0;
            if (code < 256) {
                out.push_back(static_cast<std::uint8_t>(code));
                continue;
            }
            int positionClass = 0;
            if (!p.Decode(in, positionClass)) {
                return "bad P code";
            }
            // Classes 0 and 1 are the offset itself and have no extra bits, so with a single-class
            // P table the distance costs nothing.
            lastTookNoBits = p.single >= 0 && positionClass <= 1;
            std::uint32_t q = static_cast<std::uint32_t>(positionClass);
            if (positionClass >= 2) {
                std::uint32_t extra = 0;
                if (!in.Read(positionClass - 1, extra)) {
                    return "truncated distance";
                }
                // Class 5 has 4 extra bits: with extra 3, q is 16 + 3 = 19 and the distance 20.
                // The highest class, 13, reaches a distance of 8192.
                q = (1u << (positionClass - 1)) + extra;
            }
            const std::size_t distance = q + 1;
            if (distance > out.size() || distance > 8192) {
                return "distance before the start of the data";
            }
            // Codes 256 to 509 mean lengths 3 to 256. Copying byte by byte, with the size taken
            // anew each time, lets a match overlap its own output: after "ab", distance 2 and code
            // 258 append "ababa".
            for (int k = 0; k < code - 253; ++k) {
                out.push_back(out[out.size() - distance]);
            }
        }
        // The loop ends only between blocks, so symbols beyond the original size in the last block
        // show up here.
        if (out.size() > originalSize) {
            return "more data than the original size";
        }
    }
    // Written only once all blocks have decoded; an earlier error return leaves the caller's flag
    // as it was.
    if (zeroBitEnd != nullptr) {
        *zeroBitEnd = lastTookNoBits && in.Left() == 0;
    }
    if (in.Left() >= 8) {
        return "bytes left after the stream";
    }
    if (!in.RestIsZero()) {
        return "padding is not zero";
    }
    return {};
}

// Fields go into `m` as they are read, so after an error it may be partly filled. Numbers are
// little-endian.
std::string ReadLzhArchive(std::span<const std::uint8_t> a, LzhTestMember& m) {
    auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(a[at] | a[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (a.size() < 22) {
        return "archive too short";
    }
    m.level = a[20];
    m.method.assign(reinterpret_cast<const char*>(&a[2]), 5);
    m.compressedSize = u32(7);
    m.originalSize = u32(11);
    m.time = u32(15);
    if (a[19] != 0x20) {
        return "byte 19 is not 0x20";
    }
    if (m.level == 0) {
        const std::size_t h = a[0];
        const std::size_t n = a[21];
        // h leaves out the size and checksum bytes, hence h + 2 for the whole header. A name of 8
        // bytes gives h = 30, the CRC in bytes 30 and 31, and data from byte 32.
        if (h != 22 + n || a.size() < h + 2) {
            return "bad level 0 header size";
        }
        unsigned sum = 0;
        for (std::size_t i = 2; i < h + 2; ++i) {
            sum += a[i];
        }
        if ((sum & 0xFF) != a[1]) {
            return "bad level 0 checksum";
        }
        m.name.assign(reinterpret_cast<const char*>(&a[22]), n);
        m.crc = static_cast<std::uint16_t>(u16(22 + n));
        m.headerSize = h + 2;
    } else if (m.level == 2) {
        const std::size_t total = u16(0);
        // A total divisible by 256 would make the first byte 0x00, the value of the end marker.
        if (total % 256 == 0 || a.size() < total || a[23] != 'U') {
            return "bad level 2 header";
        }
        m.crc = static_cast<std::uint16_t>(u16(21));
        bool sawCrc = false;
        std::size_t at = 24;
        std::size_t next = u16(at);
        at += 2;
        // The header CRC covers the header with its own two bytes set to zero, so they are cleared
        // in a copy.
        std::vector<std::uint8_t> copy(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(total));
        std::uint16_t headerCrc = 0;
        while (next != 0) {
            // A size counts the type byte, the content and the two bytes giving the next size.
            // That makes 3 the least, and a name next - 3 bytes long; a next size of 0 ends the
            // chain.
            if (next < 3 || at + next > total) {
                return "bad extended header";
            }
            const std::uint8_t type = a[at];
            if (type == 0x00) {
                headerCrc = static_cast<std::uint16_t>(u16(at + 1));
                copy[at + 1] = copy[at + 2] = 0;
                sawCrc = true;
            } else if (type == 0x01) {
                m.name.assign(reinterpret_cast<const char*>(&a[at + 1]), next - 3);
            }
            at += next;
            next = u16(at - 2);
        }
        if (!sawCrc || ReferenceCrc16(copy) != headerCrc) {
            return "missing or wrong level 2 header CRC";
        }
        m.headerSize = total;
    } else {
        return "unexpected header level";
    }
    // The exact size leaves room for one member and its marker only, and it must hold before
    // `subspan` cuts out the body.
    if (a.size() != m.headerSize + m.compressedSize + 1 || a.back() != 0x00) {
        return "data does not end with the end marker";
    }
    const std::span<const std::uint8_t> body = a.subspan(m.headerSize, m.compressedSize);
    if (m.method == "-lh0-") {
        if (m.compressedSize != m.originalSize) {
            return "stored member with two sizes";
        }
        m.data.assign(body.begin(), body.end());
    } else if (m.method == "-lh5-") {
        // DecodeLh5Stream applies its 8-byte rule only from the second block on; this covers the
        // first.
        if (m.originalSize > 0 && body.size() < 8) {
            return "stream shorter than 8 bytes";
        }
        if (std::string e = DecodeLh5Stream(body, m.originalSize, m.data, m.blocks); !e.empty()) {
            return e;
        }
    } else {
        return "unexpected method " + m.method;
    }
    // The stored CRC is that of the unpacked data, so one check serves both methods.
    if (ReferenceCrc16(m.data) != m.crc) {
        return "data CRC mismatch";
    }
    return {};
}
