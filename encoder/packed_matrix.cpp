// The packed route from codewords to the finished matrix, and the choice between the routes.
#include <cassert>

#include "mask_patterns.h"
#include "matrix_routes.h"
#include "module_canvas.h"
#include "path_choice.h"
#include "processor_features.h"
#include "symbol_encoder.h"

namespace {

// The routes carry no entry of their own: BuildMatrix and BuildPackedMatrix ask which one is on.
using RouteChoice = PathChoice<MatrixRoute, bool, 3>;

RouteChoice& Choice() {
    static const RouteChoice::Option options[] = {
        {MatrixRoute::packedAvx512, "packed columns (BMI2, AVX-512)",
         [] { return VANTREL_WIDE_SUPPORTED(Processor().bmi2 && Processor().avx512); }, true},
        {MatrixRoute::packed, "packed columns (BMI2, AVX2)",
         [] { return VANTREL_WIDE_SUPPORTED(Processor().bmi2 && Processor().avx2); }, true},
        {MatrixRoute::bytes, "module bytes", [] { return true; }, false},
    };
    static RouteChoice choice(options);
    return choice;
}

}  // namespace

bool MatrixRouteSupported(MatrixRoute route) {
    return Choice().Supported(route);
}

MatrixRoute SelectedMatrixRoute() {
    return Choice().Selected();
}

const char* MatrixRouteName(MatrixRoute route) {
    return Choice().Name(route);
}

bool SelectMatrixRoute(MatrixRoute route) {
    return Choice().Select(route);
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
    const int dirtySide = DirtySide();
    if (Choice().Selected() == MatrixRoute::packedAvx512) {
        packed_route::ExpandColumnsAvx512(baseColumns, freeColumns, maskColumnBits[maskPattern], n,
                                          dirtySide, modules);
    } else {
        packed_route::ExpandColumns(baseColumns, freeColumns, maskColumnBits[maskPattern], n,
                                    dirtySide, modules);
    }
    modulesDirtySide = n;
#endif
}
