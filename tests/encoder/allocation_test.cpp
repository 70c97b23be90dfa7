// Encode makes no heap allocation: this binary counts every allocation (counting_allocator.h)
// while Encode runs on every kind of input, failures included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "counting_allocator.h"
#include "encoder_test_support.h"

namespace {

// The zero counts expected in the later tests mean something only if the counter is known to
// notice an allocation.
TEST(EncoderAllocation, TheCounterSeesAllocations) {
    EXPECT_EQ(AllocationsDuring([] {
                  auto* p = new int[4];
                  // A compiler may remove a new and delete pair whose pointer goes nowhere, so the
                  // pointer is handed to another function.
                  EscapeAllocation(p);
                  delete[] p;
              }),
              1);
    if (AllocatorCountsMalloc()) {
        EXPECT_EQ(AllocationsDuring([] {
                      void* p = std::malloc(64);
                      EscapeAllocation(p);
                      std::free(p);
                  }),
                  1);
    }
}

TEST(EncoderAllocation, EncodeAllocatesNothing) {
    // The buffers are filled here because building a vector inside the counted part would itself
    // allocate. Version 40 holds at most 2,953 bytes at L and 1,273 at H, so 2,954 must fail.
    const auto large = SeededBytes(2953, 1);
    const auto high = SeededBytes(1273, 2);
    const auto medium = SeededBytes(200, 3);
    const auto tooLong = SeededBytes(2954, 4);
    const std::uint8_t abc[] = {'a', 'b', 'c', 0};
    const struct {
        const char* what;
        int level, requestedVersion, autoExtend, mask;
        const std::uint8_t* data;
        int length;
        int result;
    } cases[] = {
        {"abc at M", 1, 0, 1, -1, abc, 3, 1},
        {"abc as a NUL-terminated string", 1, 0, 1, -1, abc, -1, 1},
        {"200 bytes at M", 1, 0, 1, -1, medium.data(), 200, 1},
        {"2,953 bytes at L, version 40", 0, 0, 1, -1, large.data(), 2953, 1},
        {"1,273 bytes at H, version 40", 3, 0, 1, -1, high.data(), 1273, 1},
        {"2,953 bytes with mask 0", 0, 0, 1, 0, large.data(), 2953, 1},
        {"abc raised to version 20", 2, 20, 1, 5, abc, 3, 1},
        {"one byte too many", 0, 0, 1, -1, tooLong.data(), 2954, 0},
        {"a version too small without extension", 1, 9, 0, -1, medium.data(), 200, 0},
    };
    // The record comes from the heap, as its user makes it, before counting starts.
    auto e = std::make_unique<SymbolEncoder>();
    for (const auto& c : cases) {
        // Encode is expected to give 0 or 1, so -1 cannot pass for a result.
        int result = -1;
        const long counted = AllocationsDuring([&] {
            result = e->Encode(c.level, c.requestedVersion, c.autoExtend, c.mask, c.data, c.length);
        });
        // The checks stay outside the counted lambda, since a failure message may allocate.
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(counted, 0) << c.what;
    }
}

TEST(EncoderAllocation, StructuredAppendSymbolAllocatesNothing) {
    const auto share = SeededBytes(2952, 5);  // a full version-40 share at L
    auto e = std::make_unique<SymbolEncoder>();
    // Version 40 at L has 23,648 data bits. The structured append header takes 20 and the byte
    // mode header 4 + 16, which leaves 23,608 bits or 2,951 bytes, so 2,952 is the failing case.
    for (const int length : {1, 2951, 2952}) {
        int result = -1;
        const long counted = AllocationsDuring([&] {
            result = e->EncodeStructuredAppend(0, 40, 0, -1, share.data(), length, 15, 16, 0xA7);
        });
        EXPECT_EQ(result, length <= 2951 ? 1 : 0) << length;
        EXPECT_EQ(counted, 0) << length;
    }
}

}  // namespace
