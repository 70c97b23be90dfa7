/*
 * Draws an encoded matrix through one switch on the image type into an ImageSink, so a file and an
 * open descriptor share the drawing code and differ only in the sink and in how a failure reaches
 * `cause`.
 */
#include "symbol_image.h"

#include <cerrno>

#include "failure_cause.h"
#include "image_sink.h"
#include "matrix_bitmap.h"
#include "png_image.h"
#include "svg_image.h"
#include "symbol_encoder.h"
#include "text_image.h"
#include "translated_text.h"

namespace {

bool WriteImage(const SymbolEncoder& encoder, ImageType type, const ImageLayout& layout,
                ImageSink& sink) {
    switch (type) {
        case ImageType::Bmp:
            return WriteMatrixBitmap(encoder.modules, encoder.symbolSize, layout, sink);
        case ImageType::Png:
            return WritePngImage(encoder.modules, encoder.symbolSize, layout, sink);
        case ImageType::Svg:
            return WriteSvgImage(encoder.modules, encoder.symbolSize, layout, sink);
        case ImageType::Utf8:
        case ImageType::Ansi:
            return WriteHalfBlockText(encoder.modules, encoder.symbolSize, layout,
                                      type == ImageType::Ansi, sink);
    }
    // Reached only by a type with no case above; both callers then treat it as a failed write.
    return false;
}

}  // namespace

bool WriteEncodedSymbol(const SymbolEncoder& encoder, ImageType type, const ImageLayout& layout,
                        const char* path, FileOps& fileOps, FailureCause* cause) {
    AtomicFileSink file(fileOps);
    // Nothing is drawn unless Begin succeeds; a failure of either step ends in the sink's own
    // report.
    if (file.Begin(path) && WriteImage(encoder, type, layout, file)) {
        return true;
    }
    file.ReportFailure(path, cause);
    return false;
}

bool StreamEncodedSymbol(const SymbolEncoder& encoder, ImageType type, const ImageLayout& layout,
                         int descriptor, FileOps& fileOps, FailureCause* cause) {
    StreamSink stream(fileOps, descriptor);
    if (WriteImage(encoder, type, layout, stream)) {
        return true;
    }
    if (cause != nullptr) {
        // With errno at 0 the failure is recorded as EIO, so `cause` never gets error 0;
        // descriptors other than 1 get an empty name.
        cause->Record(descriptor == 1 ? Translated("standard output") : "",
                      errno != 0 ? errno : EIO);
    }
    return false;
}
