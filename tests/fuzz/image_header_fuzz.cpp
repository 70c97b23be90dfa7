// Fuzzes what the restore reads of an image before and while decoding it: the format headers
// (sizes, completeness) and the PNG and JPEG decoders, with any file bytes, and the count of
// finder patterns in what they decode.
//
// Checked: no crash, no read beyond the file, no leak; a decoded image has exactly
// width x height pixels, of the size its header declared (half of it, rounded up, for a
// JPEG decoded at half size).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "finder_patterns.h"
#include "image_header.h"
#include "png_jpeg_decoding.h"

namespace {

// Decoding larger images only slows the fuzzer down.
constexpr std::uint64_t maxFuzzedPixels = 1u << 20;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    // An exact-size copy, so that AddressSanitizer sees any read past the end.
    const std::vector<std::uint8_t> file(input, input + size);
    const ImageHeader header = ReadImageHeader(file);
    if (!header.complete || header.width == 0 || header.height == 0 ||
        header.width * header.height > maxFuzzedPixels) {
        return 0;
    }
    GreyImage image;
    std::string cause;
    bool decoded = false;
    bool half = false;
    if (header.format == ImageFormat::Png) {
        decoded = DecodePng(file, image, cause);
    } else if (header.format == ImageFormat::Jpeg) {
        half = size % 2 == 1;
        decoded = DecodeJpeg(file, half, image, cause);
        IsLargePhoto(file);
    }
    if (!decoded) {
        return 0;
    }
    Check(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height,
          "the pixels are not width x height");
    const std::uint64_t width = half ? (header.width + 1) / 2 : header.width;
    const std::uint64_t height = half ? (header.height + 1) / 2 : header.height;
    Check(static_cast<std::uint64_t>(image.width) == width &&
              static_cast<std::uint64_t>(image.height) == height,
          "the decoded size is not the declared one");
    Check(SymbolsSeen(image) >= 0, "a negative count of symbols");
    return 0;
}
