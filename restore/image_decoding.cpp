/*
 * Turns an image file held in memory into grey pixels, choosing the decoder from the file's
 * leading bytes. One-bit BMPs are tried first and, once decoded, skip the header checks. Any other
 * file must pass the checks on size, completeness and, for SVG, outside references before a
 * decoder receives it.
 */
#include "image_decoding.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "image_header.h"
#include "page_module.h"
#include "png_jpeg_client.h"
#include "translated_text.h"

namespace {

bool TooLarge(std::uint64_t width, std::uint64_t height) {
    // Each side is compared first so that the product cannot wrap: two sides of at most 2^28 give
    // at most 2^56. 20000 x 20000 is 400,000,000, above 268,435,456, and is refused.
    return width > maxImagePixels || height > maxImagePixels || width * height > maxImagePixels;
}

}  // namespace

bool IsMonochromeBmp(std::span<const std::uint8_t> file) {
    // Bytes 28 and 29 hold the little-endian bit depth; the size test keeps both reads in range.
    return file.size() >= 30 && file[0] == 'B' && file[1] == 'M' && file[28] == 1 && file[29] == 0;
}

DocumentKind DocumentKindOf(std::span<const std::uint8_t> file) {
    switch (ReadImageHeader(file).format) {
        case ImageFormat::Pdf:
            return DocumentKind::Pdf;
        case ImageFormat::Svg:
            return DocumentKind::Svg;
        default:
            return DocumentKind::None;
    }
}

bool SvgDrawsOnlyItself(std::span<const std::uint8_t> file) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    for (const std::string_view refused :
         {"<image", "<feImage", "<!ENTITY", "xi:include", "<iframe"}) {
        // A plain, case-sensitive byte search, so a match inside a comment or text refuses the
        // drawing too.
        if (text.find(refused) != std::string_view::npos) {
            return false;
        }
    }
    // References within the drawing start with '#'; any other points outside it.
    for (std::size_t at = text.find("href"); at != std::string_view::npos;
         at = text.find("href", at + 4)) {
        // Skipping '=' and blanks lets href = "#a" reach its quote; xlink:href is found by its
        // ending.
        std::size_t value = text.find_first_not_of(" \t\r\n=", at + 4);
        if (value != std::string_view::npos && (text[value] == '"' || text[value] == '\'')) {
            const std::size_t first = text.find_first_not_of(" \t\r\n", value + 1);
            // An empty value stops at its closing quote, which is not '#', and is refused.
            if (first != std::string_view::npos && text[first] != '#') {
                return false;
            }
        }
    }
    return true;
}

namespace {}  // namespace

bool DecodeImage(std::span<const std::uint8_t> file, bool half, GreyImage& image,
                 std::string& cause) {
    image = {};
    if (file.empty()) {
        cause = MarkedForTranslation("The file is empty");
        return false;
    }
    if (DecodeMonochromeBmp(file, image)) {
        return true;
    }
    const ImageHeader header = ReadImageHeader(file);
    if (TooLarge(header.width, header.height)) {
        cause = MarkedForTranslation("the image is too large");
        return false;
    }
    if (!header.complete) {
        cause = MarkedForTranslation("the image is cut short");
        return false;
    }
    if (header.format == ImageFormat::Svg && !SvgDrawsOnlyItself(file)) {
        cause = MarkedForTranslation("an SVG that refers to other images or files is not read");
        return false;
    }

    if (header.format == ImageFormat::Png) {
        return DecodePngInModule(file, image, cause);
    }
    if (header.format == ImageFormat::Jpeg) {
        return DecodeJpegInModule(file, half, image, cause);
    }
    // Only JPEG uses `half`; these formats come back at full size.
    return DecodeOtherImage(file, image, cause);
}
