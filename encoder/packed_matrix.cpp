// The packed route from codewords to the finished matrix, and the choice between the routes.
#include <cassert>

#include "mask_patterns.h"
#include "matrix_routes.h"
#include "module_canvas.h"
#include "processor_features.h"
#include "symbol_encoder.h"

namespace {

MatrixRoute& Selected() {
    static MatrixRoute route =
        MatrixRouteSupported(MatrixRoute::packed) ? MatrixRoute::packed : MatrixRoute::bytes;
    return route;
}

}  // namespace

bool MatrixRouteSupported(MatrixRoute route) {
    switch (route) {
#ifdef VANTREL_WIDE_PATHS
        case MatrixRoute::packed:
            return Processor().bmi2 && Processor().avx2;
#endif
        case MatrixRoute::bytes:
            return true;
        default:
            return false;
    }
}

MatrixRoute SelectedMatrixRoute() {
    return Selected();
}

const char* MatrixRouteName(MatrixRoute route) {
    return route == MatrixRoute::packed ? "packed columns (BMI2, AVX2)" : "module bytes";
}

bool SelectMatrixRoute(MatrixRoute route) {
    if (!MatrixRouteSupported(route)) {
        return false;
    }
    Selected() = route;
    return true;
}

void SymbolEncoder::BuildPackedMatrix() {
#ifdef VANTREL_WIDE_PATHS
    const int n = symbolSize;
    // baseColumns: the dark function modules, then the codeword bits at the free modules.
    DrawFunctionLines(version, freeColumns, baseColumns);
    packed_route::PrepareStreams(codewords, totalCodewords, streamForward, streamReversed);
    packed_route::PlaceStream(streamForward, streamReversed, n, freeColumns, baseColumns);

    // Choose the mask by score, with the format area still all light.
    if (maskPattern == -1) {
        TransposeLines(baseColumns, n, baseRows);
        int scores[8];
        ScorePackedMasks(scores);
        maskPattern = LowestScoring(scores);
    }
    assert(maskPattern >= 0 && maskPattern <= 7);

    DrawFormatLines(level, maskPattern, n, freeColumns, baseColumns);
    packed_route::ExpandColumns(baseColumns, freeColumns, maskColumnBits[maskPattern], n, modules);
#endif
}
