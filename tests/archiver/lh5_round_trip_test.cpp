// The -lh5- encoder against an independent strict decoder: inputs of every
// shape and size, fed in pieces of every size, must come back exactly, with
// streams that a strict extractor takes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archiver_test_support.h"
#include "lh5_encoder.h"
#include "lzh_test_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class VectorSink : public ByteSink {
  public:
    bool Write(const std::uint8_t* data, std::size_t size) override {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    }
    Bytes bytes;
};

// Feeds the input in pieces of seeded random sizes up to `largestPiece`.
Bytes Encode(const Bytes& input, std::size_t largestPiece, std::uint32_t seed) {
    VectorSink sink;
    Lh5Encoder encoder(sink);
    std::mt19937 random(seed);
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t piece =
            std::min<std::size_t>(1 + random() % largestPiece, input.size() - at);
        EXPECT_TRUE(encoder.Write(input.data() + at, piece));
        at += piece;
    }
    EXPECT_TRUE(encoder.Finish());
    EXPECT_EQ(encoder.streamBytes(), sink.bytes.size());
    return sink.bytes;
}

// Bytes whose only repeat lies `distance` back: a 300-byte random run, then
// random filler, then the run again.
Bytes OneRepeatAt(std::size_t distance) {
    Bytes bytes = archiver_test::RandomBytes(distance + 300, 11);
    for (std::size_t i = 0; i < 300; ++i) {
        bytes[distance + i] = bytes[i];
    }
    return bytes;
}

// Byte values with Fibonacci-shaped counts, which need the 16-bit limit.
Bytes FibonacciSkewed() {
    Bytes bytes;
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    for (int s = 0; s < 22; ++s) {
        bytes.insert(bytes.end(), a, static_cast<std::uint8_t>('A' + s));
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    std::shuffle(bytes.begin(), bytes.end(), std::mt19937(5));
    return bytes;
}

struct RoundTripCase {
    std::string what;
    Bytes input;
};

std::vector<RoundTripCase> Cases() {
    using namespace archiver_test;
    return {
        {"one byte", {0x41}},
        {"two byte values", RepeatedPattern(13, "ab")},
        {"abracadabra",
         {std::begin("abracadabra abracadabra abracadabra\n"),
          std::end("abracadabra abracadabra abracadabra\n") - 1}},
        {"english 2000", EnglishText(2000, 1)},
        {"source 2900", SourceText(2900)},
        {"random 2900", RandomBytes(2900, 2)},
        {"zeros 2900", Bytes(2900, 0)},
        {"zeros 100000, several blocks", Bytes(100000, 0)},
        {"repeat at 8192", OneRepeatAt(8192)},
        {"repeat at 8193 is out of reach", OneRepeatAt(8193)},
        {"fibonacci-skewed", FibonacciSkewed()},
        {"period 7", RepeatedPattern(70000, "Vantrel")},
        {"english 300000, many blocks", EnglishText(300000, 3)},
        {"random 100000", RandomBytes(100000, 4)},
    };
}

TEST(ArchiverLh5RoundTrip, StrictDecoderRebuildsEveryInput) {
    for (const RoundTripCase& c : Cases()) {
        for (std::size_t largestPiece : {std::size_t{1}, std::size_t{1000}, std::size_t{70000}}) {
            if (largestPiece == 1 && c.input.size() > 10000) {
                continue;
            }
            const Bytes stream = Encode(c.input, largestPiece, 17);
            Bytes decoded;
            int blocks = 0;
            bool zeroBitEnd = false;
            ASSERT_EQ(DecodeLh5Stream(stream, c.input.size(), decoded, blocks, &zeroBitEnd), "")
                << c.what << ", pieces up to " << largestPiece;
            EXPECT_EQ(decoded, c.input) << c.what;
            EXPECT_FALSE(zeroBitEnd) << c.what;
            // The result does not depend on how the input was handed over.
            EXPECT_EQ(stream, Encode(c.input, 70000, 3)) << c.what;
        }
    }
}

// Runs code their distances in zero bits, so their streams are the ones that
// could end on a byte boundary right after such a match.
TEST(ArchiverLh5RoundTrip, NoStreamEndsWithAZeroBitDistanceOnAByteBoundary) {
    for (const std::string& pattern : {std::string(1, '\0'), std::string("ab")}) {
        for (std::size_t size = 4; size <= 1500; ++size) {
            const Bytes input = archiver_test::RepeatedPattern(size, pattern);
            const Bytes stream = Encode(input, 1 << 20, 1);
            Bytes decoded;
            int blocks = 0;
            bool zeroBitEnd = false;
            ASSERT_EQ(DecodeLh5Stream(stream, size, decoded, blocks, &zeroBitEnd), "") << size;
            ASSERT_EQ(decoded, input) << size;
            ASSERT_FALSE(zeroBitEnd) << "pattern of " << pattern.size() << ", size " << size;
        }
    }
}

// Inputs whose last block would be tiny: a few bytes after the first 40 KiB
// block (alone, a literal that takes no bits), and runs whose last blocks
// code in a few bits. The strict reader checks that the last block spans
// 8 bytes and that no symbol taking no bits ends the stream on a byte.
TEST(ArchiverLh5RoundTrip, LastBlocksAreNeverTiny) {
    std::vector<Bytes> inputs;
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        for (std::size_t tail = 1; tail <= 3; ++tail) {
            Bytes input = archiver_test::EnglishText(40 * 1024 + tail, seed);
            std::fill(input.end() - static_cast<std::ptrdiff_t>(tail), input.end(), 'z');
            inputs.push_back(input);
        }
    }
    for (std::size_t size : {73728u, 73729u, 106497u, 139264u}) {
        inputs.push_back(Bytes(size, 0));
        Bytes ab = archiver_test::RandomBytes(size, static_cast<std::uint32_t>(size));
        for (std::uint8_t& b : ab) {
            b = 'a' + (b & 1);
        }
        inputs.push_back(ab);
    }
    for (const Bytes& input : inputs) {
        const Bytes stream = Encode(input, 1 << 20, 1);
        Bytes decoded;
        int blocks = 0;
        bool zeroBitEnd = false;
        ASSERT_EQ(DecodeLh5Stream(stream, input.size(), decoded, blocks, &zeroBitEnd), "")
            << input.size();
        ASSERT_EQ(decoded, input);
        ASSERT_FALSE(zeroBitEnd) << input.size();
    }
}

TEST(ArchiverLh5RoundTrip, CompressesRedundantInputs) {
    const struct {
        std::string what;
        Bytes input;
        std::size_t largest;
    } cases[] = {
        {"zeros 2900", Bytes(2900, 0), 13},
        {"english 2000", archiver_test::EnglishText(2000, 1), 1000},
        {"zeros 10 MB", Bytes(10u << 20, 0), 60000},
    };
    for (const auto& c : cases) {
        EXPECT_LE(Encode(c.input, 1 << 20, 1).size(), c.largest) << c.what;
    }
}

}  // namespace
