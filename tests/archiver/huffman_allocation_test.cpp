// Choosing a block's code lengths makes no heap allocation, though a block's parse rounds do it
// hundreds of times: counted (counting_allocator.h) for codes the plain Huffman construction
// serves and for codes over the length limit, which take package-merge.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "counting_allocator.h"
#include "huffman_lengths.h"
#include "lh5_block.h"

namespace {

TEST(ArchiverAllocation, CodeLengthsAndTablesAllocateNothing) {
    // The counter is in place in this binary.
    ASSERT_EQ(AllocationsDuring([] {
                  auto* p = new int;
                  EscapeAllocation(p);
                  delete p;
              }),
              1);

    // Literals and lengths as a text block has them, and Fibonacci weights over 22 symbols, which
    // need 21-bit codes without the limit of 16.
    Lh5BlockStats text;
    for (int s = 0; s < kNC; ++s) {
        text.c[static_cast<std::size_t>(s)] = s % 5 == 0 ? 0 : static_cast<std::uint32_t>(s % 37);
    }
    for (int p = 0; p < kNP; ++p) {
        text.p[static_cast<std::size_t>(p)] = static_cast<std::uint32_t>(p + 1);
    }
    Lh5BlockStats fibonacci;
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    for (int s = 0; s < 22; ++s) {
        fibonacci.c[static_cast<std::size_t>(97 + s)] = a;
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    fibonacci.p[3] = 1;  // a single position class: the single-symbol form

    for (const Lh5BlockStats* stats : {&text, &fibonacci}) {
        std::array<std::uint8_t, kNC> lengths{};
        Lh5BlockTables tables;
        std::uint64_t bits = 0;
        const long counted = AllocationsDuring([&] {
            BuildLimitedLengths(stats->c, kMaxCodeLength, lengths);
            tables = ChooseTables(*stats);
            bits = BlockBitCount(*stats, tables);
        });
        EXPECT_EQ(counted, 0);
        EXPECT_EQ(KraftSum(lengths), 65536u);  // the work was done
        EXPECT_GT(bits, 0u);
    }
}

}  // namespace
