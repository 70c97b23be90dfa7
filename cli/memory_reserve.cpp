#include "memory_reserve.h"

#include <cstdlib>
#include <new>

namespace {

// Enough for the exception object and the unwinding that follows, and small
// enough to come from the heap, where it is reused once freed.
constexpr std::size_t reserveBytes = 64 * 1024;

void* reserve = nullptr;

// The first failure gives the reserve back and lets the allocation be retried;
// the next throws as without a handler, with the reserve there to throw from.
void GiveBackReserve() {
    if (reserve == nullptr) {
        std::set_new_handler(nullptr);
        throw std::bad_alloc();
    }
    std::free(reserve);
    reserve = nullptr;
}

}  // namespace

bool ReserveMemoryForFailures() {
    reserve = std::malloc(reserveBytes);
    if (reserve == nullptr) {
        return false;
    }
    // Touched, so that it is really there and not only promised.
    static_cast<volatile char*>(reserve)[0] = 0;
    std::set_new_handler(GiveBackReserve);
    return true;
}
