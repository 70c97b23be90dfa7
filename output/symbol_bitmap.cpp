#include "symbol_bitmap.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "file_ops.h"
#include "matrix_bitmap.h"
#include "symbol_encoder.h"

int WriteSymbolBitmap(GenerateSettings& settings) {
    return WriteSymbolBitmap(settings, SystemFileOps());
}

int WriteSymbolBitmap(GenerateSettings& settings, FileOps& fileOps) {
    // The encoder reads a length of 0 as "up to the first NUL byte", so an
    // empty or missing buffer is refused here, as the encoder refuses empty data.
    if (settings.inputData == nullptr || settings.inputLength == 0 ||
        settings.inputLength > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        return CapacityExceeded;
    }

    // The encoder holds the matrix and the buffers of the largest symbol by
    // value (sizeof(SymbolEncoder)): too large for the stack of every caller.
    const std::unique_ptr<SymbolEncoder> encoder(new (std::nothrow) SymbolEncoder);
    if (!encoder) {
        return SaveFailed;  // nothing can be written without the encoder
    }
    if (encoder->Encode(settings.level, settings.version, settings.autoExtend, settings.maskPattern,
                        settings.inputData, static_cast<int>(settings.inputLength)) == 0) {
        return CapacityExceeded;
    }
    settings.version = encoder->version;

    if (!WriteMatrixBitmap(encoder->modules, encoder->symbolSize, settings.moduleSize,
                           settings.outputPath.c_str(), fileOps)) {
        return SaveFailed;
    }
    return Ok;
}
