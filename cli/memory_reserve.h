// Room kept back for the one exception that says memory ran out. The C++
// runtime sets aside memory for throwing std::bad_alloc when the process
// starts; under an address-space limit too small for that, a failed
// allocation cannot even be reported and the program is terminated. A block
// reserved at the start is given back the first time an allocation fails, so
// that the failure can be thrown, caught and reported.
#pragma once

// Reserves the block and installs the handler that gives it back. False when
// not even the block can be had: the caller then reports memory running short
// without allocating anything.
bool ReserveMemoryForFailures();
