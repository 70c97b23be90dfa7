// The wide division with GFNI: a product by a constant is one GF(2)-affine transform by the
// constant's matrix. Built with AVX2 and GFNI for this file alone; called only where the
// processor has it.
#include "gfni_lanes.h"

namespace division_paths {

void GfniDivide(const InterleavedBlocks& in, std::uint8_t* ecc) {
    DivideInterleaved<GfniLanes>(in, ecc);
}

}  // namespace division_paths
