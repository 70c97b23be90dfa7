// The figures behind "the data does not fit": what each level holds and what
// would fit instead.
#pragma once

#include <cstdint>
#include <string>

#include "split_plan.h"

// The most input bytes a version-40 symbol holds at `level` (0 to 3):
// 2,953 at L, 2,331 at M, 1,663 at Q, 1,273 at H.
std::uint32_t LargestInputAt(int level);

// What else was found out about an input too large for one symbol, for the
// remedies the hint names.
struct FitOutlook {
    // Packed: the input was packed already (--lha). WouldFit, WouldNotFit:
    // packing it once told; Unknown: it could not be tried (a stream).
    PackingOutlook packing = PackingOutlook::Unknown;
    // False when packing is no way out at all (the archiver is missing):
    // the hint then says nothing of it.
    bool packingPossible = true;
    // The archive's size when packing it was tried; 0 when the packing was
    // stopped because the archive grew past what any symbol holds.
    std::uint64_t packedSize = 0;
    // The symbols --split takes at the level; 0 when 16 are too few.
    int setSymbols = 0;
    // What 16 symbols of --split hold at the level.
    std::uint32_t setCapacity = 0;
};

// One line for the user: the input's size, what `level` holds, and what
// would work instead, in this order: a lower level that holds it, packing
// with --lha when it truly makes it fit (or that it would not), and --split
// with the number of symbols it takes. With moreThanSize the input is known
// only to be larger than inputSize (a stream that was not read to its end).
std::string CapacityHint(std::uint64_t inputSize, int level, bool moreThanSize,
                         const FitOutlook& outlook);
