/*
 * Tries a private anonymous mapping of the full size and undoes it at once.
 */
#include "address_space.h"

#include <sys/mman.h>

bool AddressSpaceLeft(std::size_t bytes) {
    void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // Zero `bytes` ends here too: mmap rejects an empty length.
    if (room == MAP_FAILED) {
        return false;
    }
    munmap(room, bytes);
    return true;
}
