/*
 * Takes the loaded input through encoding to a written image. The functions that are given
 * GenerateSettings first have EncodeInput build a SymbolEncoder and go on to the output only after
 * Ok, so refused data never reaches a file or descriptor. WriteImage then picks the writer for the
 * image type, and the sink decides whether the bytes go to an open descriptor or to a file.
 * WriteEncodedSymbol does the file case alone, for an encoder that is already filled.
 */
#include "symbol_bitmap.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "failure_cause.h"
#include "file_ops.h"
#include "image_sink.h"
#include "matrix_bitmap.h"
#include "png_image.h"
#include "svg_image.h"
#include "symbol_encoder.h"
#include "text_image.h"
#include "translated_text.h"

namespace {

// Encodes the loaded input into `encoder`; Ok, CapacityExceeded or SaveFailed.
GenerateStatus EncodeInput(GenerateSettings& settings, std::unique_ptr<SymbolEncoder>& encoder,
                           FailureCause* cause) {
    // The encoder reads a length of 0 as "up to the first NUL byte", so an
    // empty or missing buffer is refused here, as the encoder refuses empty data.
    if (settings.inputData == nullptr || settings.inputLength == 0 ||
        settings.inputLength > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        // The upper bound is refused here as well because the length is cast to int for Encode,
        // and a larger value would not survive the cast.
        return GenerateStatus::CapacityExceeded;
    }

    // The encoder holds the matrix and the buffers of the largest symbol by
    // value (sizeof(SymbolEncoder)): too large for the stack of every caller.
    encoder.reset(new (std::nothrow) SymbolEncoder);
    if (!encoder) {
        if (cause != nullptr) {
            // The path stays empty, since it was memory and not a file that failed.
            cause->Record({}, ENOMEM);
        }
        return GenerateStatus::SaveFailed;  // nothing can be written without the encoder
    }
    if (encoder->Encode(settings.level, settings.version, settings.autoExtend, settings.maskPattern,
                        settings.inputData, static_cast<int>(settings.inputLength)) == 0) {
        return GenerateStatus::CapacityExceeded;
    }
    // Written back only once the encoder has accepted the data, so a refusal leaves the caller's
    // settings as they were.
    settings.version = encoder->version;
    return GenerateStatus::Ok;
}

bool WriteImage(const SymbolEncoder& encoder, ImageType type, const ImageLayout& layout,
                ImageSink& sink) {
    // With no default label, a compiler can warn about an image type added without a case. The
    // return after the switch covers a value outside the enumerators.
    switch (type) {
        case ImageType::Bmp:
            return WriteMatrixBitmap(encoder.modules, encoder.symbolSize, layout, sink);
        case ImageType::Png:
            return WritePngImage(encoder.modules, encoder.symbolSize, layout, sink);
        case ImageType::Svg:
            return WriteSvgImage(encoder.modules, encoder.symbolSize, layout, sink);
        // Both text types share one writer, and the flag passed to it tells them apart.
        case ImageType::Utf8:
        case ImageType::Ansi:
            return WriteHalfBlockText(encoder.modules, encoder.symbolSize, layout,
                                      type == ImageType::Ansi, sink);
    }
    return false;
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
    // A descriptor of 0 or more takes precedence, and outputPath is then not used at all.
    if (request.descriptor >= 0) {
        StreamSink stream(fileOps, request.descriptor);
        if (WriteImage(*encoder, request.type, layout, stream)) {
            return GenerateStatus::Ok;
        }
        // Only descriptor 1 is given a name in the cause; the others are recorded with an empty
        // one. EIO stands in when errno is 0, so the recorded reason is never "no error".
        if (cause != nullptr) {
            cause->Record(request.descriptor == 1 ? Translated("standard output") : "",
                          errno != 0 ? errno : EIO);
        }
        return GenerateStatus::SaveFailed;
    }
    if (WriteEncodedSymbol(*encoder, request.type, layout, settings.outputPath.c_str(), fileOps,
                           cause)) {
        return GenerateStatus::Ok;
    }
    return GenerateStatus::SaveFailed;
}

bool WriteEncodedSymbol(const SymbolEncoder& encoder, ImageType type, const ImageLayout& layout,
                        const char* path, FileOps& fileOps, FailureCause* cause) {
    AtomicFileSink file(fileOps);
    // Begin has to succeed before any image bytes are produced; the short circuit skips the
    // drawing otherwise. Either failure ends in the one report below, made while the sink still
    // exists.
    if (file.Begin(path) && WriteImage(encoder, type, layout, file)) {
        return true;
    }
    file.ReportFailure(path, cause);
    return false;
}
