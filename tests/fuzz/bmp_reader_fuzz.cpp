// Fuzzes the BMP reader that vantrel-cli --verify uses, with any file bytes.
//
// Checked: no crash, no read beyond the file, no leak; an image it accepts has
// a size within its limits, exactly width x height pixels, in at most two colours.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    // An exact-size copy, so that AddressSanitizer sees any read past the end.
    const std::vector<std::uint8_t> file(input, input + size);
    GreyImage image;
    if (!DecodeMonochromeBmp(file, image)) {
        return 0;
    }
    const bool sizeOk = image.width > 0 && image.height > 0 && image.width <= 16384 &&
                        image.height <= 16384 &&
                        image.pixels.size() == static_cast<std::size_t>(image.width) * image.height;
    if (!sizeOk) {
        std::fprintf(stderr, "BMP reader accepted an image of impossible size\n");
        std::abort();
    }
    // Two colours in the table, so at most two grey values in the image.
    bool seen[256] = {};
    int distinct = 0;
    for (const std::uint8_t pixel : image.pixels) {
        distinct += seen[pixel] ? 0 : 1;
        seen[pixel] = true;
    }
    if (distinct > 2) {
        std::fprintf(stderr, "BMP reader produced more than two colours\n");
        std::abort();
    }
    return 0;
}
