#include "symbol_bitmap.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "failure_cause.h"
#include "file_ops.h"
#include "matrix_bitmap.h"
#include "symbol_encoder.h"

namespace {

// Encodes the loaded input into `encoder`; Ok, CapacityExceeded or SaveFailed.
GenerateStatus EncodeInput(GenerateSettings& settings, std::unique_ptr<SymbolEncoder>& encoder,
                           FailureCause* cause) {
    // The encoder reads a length of 0 as "up to the first NUL byte", so an
    // empty or missing buffer is refused here, as the encoder refuses empty data.
    if (settings.inputData == nullptr || settings.inputLength == 0 ||
        settings.inputLength > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        return GenerateStatus::CapacityExceeded;
    }

    // The encoder holds the matrix and the buffers of the largest symbol by
    // value (sizeof(SymbolEncoder)): too large for the stack of every caller.
    encoder.reset(new (std::nothrow) SymbolEncoder);
    if (!encoder) {
        if (cause != nullptr) {
            cause->Record({}, ENOMEM);
        }
        return GenerateStatus::SaveFailed;  // nothing can be written without the encoder
    }
    if (encoder->Encode(settings.level, settings.version, settings.autoExtend, settings.maskPattern,
                        settings.inputData, static_cast<int>(settings.inputLength)) == 0) {
        return GenerateStatus::CapacityExceeded;
    }
    settings.version = encoder->version;
    return GenerateStatus::Ok;
}

}  // namespace

GenerateStatus WriteSymbolBitmap(GenerateSettings& settings) {
    return WriteSymbolBitmap(settings, SystemFileOps());
}

GenerateStatus WriteSymbolBitmap(GenerateSettings& settings, FileOps& fileOps,
                                 FailureCause* cause) {
    std::unique_ptr<SymbolEncoder> encoder;
    const GenerateStatus status = EncodeInput(settings, encoder, cause);
    if (status != GenerateStatus::Ok) {
        return status;
    }
    if (!WriteMatrixBitmap(encoder->modules, encoder->symbolSize, settings.moduleSize,
                           settings.outputPath.c_str(), fileOps, cause)) {
        return GenerateStatus::SaveFailed;
    }
    return GenerateStatus::Ok;
}

GenerateStatus WriteSymbolImage(GenerateSettings& settings, const ImageRequest& request,
                                FileOps& fileOps, FailureCause* cause) {
    std::unique_ptr<SymbolEncoder> encoder;
    const GenerateStatus status = EncodeInput(settings, encoder, cause);
    if (status != GenerateStatus::Ok) {
        return status;
    }
    ImageLayout layout;
    layout.moduleSize = settings.moduleSize;
    layout.margin = request.margin;
    layout.dpi = request.dpi;
    const bool written = request.descriptor >= 0
                             ? StreamEncodedSymbol(*encoder, request.type, layout,
                                                   request.descriptor, fileOps, cause)
                             : WriteEncodedSymbol(*encoder, request.type, layout,
                                                  settings.outputPath.c_str(), fileOps, cause);
    return written ? GenerateStatus::Ok : GenerateStatus::SaveFailed;
}
