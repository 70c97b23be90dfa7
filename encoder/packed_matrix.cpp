// The packed route from codewords to the finished matrix, and the choice between the routes.
#include <cassert>

#include "mask_patterns.h"
#include "matrix_routes.h"
#include "module_canvas.h"
#include "processor_features.h"
#include "symbol_encoder.h"

namespace {

MatrixRoute& Selected() {
    static MatrixRoute route = [] {
        for (const MatrixRoute r : {MatrixRoute::packedAvx512, MatrixRoute::packed}) {
            if (MatrixRouteSupported(r)) {
                return r;
            }
        }
        return MatrixRoute::bytes;
    }();
    return route;
}

}  // namespace

bool MatrixRouteSupported(MatrixRoute route) {
    switch (route) {
#ifdef VANTREL_WIDE_PATHS
        case MatrixRoute::packedAvx512:
            return Processor().bmi2 && Processor().avx512;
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
    switch (route) {
        case MatrixRoute::packedAvx512:
            return "packed columns (BMI2, AVX-512)";
        case MatrixRoute::packed:
            return "packed columns (BMI2, AVX2)";
        default:
            return "module bytes";
    }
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
        int scores[8];
        ScorePackedMasks(scores);
        maskPattern = LowestScoring(scores);
    }
    assert(maskPattern >= 0 && maskPattern <= 7);

    DrawFormatLines(level, maskPattern, n, freeColumns, baseColumns);
    if (Selected() == MatrixRoute::packedAvx512) {
        packed_route::ExpandColumnsAvx512(baseColumns, freeColumns, maskColumnBits[maskPattern], n,
                                          modules);
    } else {
        packed_route::ExpandColumns(baseColumns, freeColumns, maskColumnBits[maskPattern], n,
                                    modules);
    }
#endif
}
