// The packed route from codewords to the finished matrix, and the choice between the routes.
#include <cassert>

#include "mask_patterns.h"
#include "matrix_routes.h"
#include "module_canvas.h"
#include "path_choice.h"
#include "processor_features.h"
#include "symbol_encoder.h"

namespace {

// A packed route's entry is its expansion into module bytes; the byte route has none.
using ExpandColumns = void (*)(const PackedLines& base, const PackedLines& free,
                               const std::array<std::array<std::uint64_t, lineWords>, 12>& pattern,
                               int n, int dirtySide, ModuleMatrix& modules);
using RouteChoice = PathChoice<MatrixRoute, ExpandColumns, 3>;

RouteChoice& Choice() {
    static const RouteChoice::Option options[] = {
        {MatrixRoute::PackedAvx512, "packed columns (BMI2, AVX-512)",
         [] { return VANTREL_WIDE_SUPPORTED(Processor().bmi2 && Processor().avx512); },
         VANTREL_WIDE_ENTRY(packed_route::ExpandColumnsAvx512)},
        {MatrixRoute::Packed, "packed columns (BMI2, AVX2)",
         [] { return VANTREL_WIDE_SUPPORTED(Processor().bmi2 && Processor().avx2); },
         VANTREL_WIDE_ENTRY(packed_route::ExpandColumns)},
        {MatrixRoute::Bytes, "module bytes", [] { return true; }, nullptr},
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
    Choice().SelectedEntry()(baseColumns, freeColumns, maskColumnBits[maskPattern], n, DirtySide(),
                             modules);
    modulesDirtySide = n;
#endif
}
