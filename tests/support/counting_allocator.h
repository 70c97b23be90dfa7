// Counting every heap allocation a piece of work makes. A binary that links
// counting_allocator.cpp has its global operator new and delete replaced (and,
// where no sanitizer owns them, malloc, calloc and realloc), so it counts
// everything linked into it: give such tests a binary of their own.
#pragma once

void StartCountingAllocations();
long StopCountingAllocations();

// Whether malloc and its relatives are counted too (not under a sanitizer).
bool AllocatorCountsMalloc();

// The allocations `work` makes.
long AllocationsDuring(const auto& work) {
    StartCountingAllocations();
    work();
    return StopCountingAllocations();
}

// Keeps the compiler from dropping an allocation whose result is not used.
inline void EscapeAllocation(void* p) {
    asm volatile("" : : "g"(p) : "memory");
}
