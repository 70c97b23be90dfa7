// Encode makes no heap allocation: this binary replaces the global operator new and delete (and,
// where no sanitizer owns them, malloc and its relatives) with counting versions, and counts
// while Encode runs on every kind of input, failures included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "encoder_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_SANITIZED 1
#endif
#endif

#if !defined(VANTREL_SANITIZED) && defined(__GLIBC__)
// Where no sanitizer owns the C allocator, it is counted too, through glibc's own entry points.
#define VANTREL_COUNTS_MALLOC 1
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
}
#endif

namespace {

bool counting = false;
long allocations = 0;

void Count() {
    if (counting) {
        ++allocations;
    }
}

// Memory for operator new, not counted a second time by a counting malloc.
void* RawAllocate(std::size_t size) {
#ifdef VANTREL_COUNTS_MALLOC
    return __libc_malloc(size == 0 ? 1 : size);
#else
    return std::malloc(size == 0 ? 1 : size);
#endif
}

void* Allocate(std::size_t size) {
    Count();
    void* p = RawAllocate(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    Count();
    const auto a = static_cast<std::size_t>(alignment);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Count();
    return RawAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    Count();
    return RawAllocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

#ifdef VANTREL_COUNTS_MALLOC
extern "C" {
void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    Count();
    return __libc_realloc(p, size);
}
}
#endif

namespace {

// Keeps the compiler from dropping an allocation whose result is not used.
void Escape(void* p) {
    asm volatile("" : : "g"(p) : "memory");
}

long AllocationsDuring(const auto& work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}

TEST(EncoderAllocation, TheCounterSeesAllocations) {
    EXPECT_EQ(AllocationsDuring([] {
                  auto* p = new int[4];
                  Escape(p);
                  delete[] p;
              }),
              1);
#ifdef VANTREL_COUNTS_MALLOC
    EXPECT_EQ(AllocationsDuring([] {
                  void* p = std::malloc(64);
                  Escape(p);
                  std::free(p);
              }),
              1);
#endif
}

TEST(EncoderAllocation, EncodeAllocatesNothing) {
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
        int result = -1;
        const long counted = AllocationsDuring([&] {
            result = e->Encode(c.level, c.requestedVersion, c.autoExtend, c.mask, c.data, c.length);
        });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(counted, 0) << c.what;
    }
}

TEST(EncoderAllocation, StructuredAppendSymbolAllocatesNothing) {
    const auto share = SeededBytes(2952, 5);  // a full version-40 share at L
    auto e = std::make_unique<SymbolEncoder>();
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
