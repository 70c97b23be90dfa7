// Whether the process may still map more memory, for calls into libraries that
// end the process when an allocation of their own fails.
#pragma once

#include <cstddef>

// True when `bytes` more of address space can be mapped now (under the
// process's RLIMIT_AS and the system's overcommit rules); nothing stays mapped.
bool AddressSpaceLeft(std::size_t bytes);
