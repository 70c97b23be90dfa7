/*
 * Finds QR codes in a grey image by trying several searches in turn and stopping at the first that
 * gives a valid symbol. FindSymbols takes the whole image for one symbol, then has Detect search
 * it at its own size, then lets Detect search the copies that Rescaled makes. Each search passes
 * its results through Collect, so an empty list means that the next one is due.
 */
#include "symbol_search.h"

#include <ZXing/ReadBarcode.h>

#include <array>
#include <cmath>

namespace {

struct Scale {
    int numerator;
    int denominator;
};
// zxing-cpp 1.4 misses some version 38-40 symbols at 2 pixels per module but
// reads them at 3 or 4, and a blurred large image can read better at half size.
constexpr std::uint64_t maxRescaledPixels = 4096 * 4096;
// Tried in this order: an image 1000 pixels wide is searched at 1500, 2000 and then 500.
constexpr std::array<Scale, 3> rescaledCopies{{{3, 2}, {2, 1}, {1, 2}}};

ZXing::DecodeHints BaseHints() {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setMaxNumberOfSymbols(255);
    return hints;
}

std::vector<FoundSymbol> Collect(const ZXing::Results& results) {
    std::vector<FoundSymbol> found;
    for (const ZXing::Result& result : results) {
        // ReadBarcode returns a result even when it finds nothing; dropping invalid ones is what
        // lets callers test for an empty list.
        if (!result.isValid()) {
            continue;
        }
        FoundSymbol symbol;
        symbol.bytes.assign(result.bytes().begin(), result.bytes().end());
        symbol.sequenceIndex = result.sequenceIndex();
        symbol.sequenceSize = result.sequenceSize();
        if (symbol.sequenceSize > -1) {
            symbol.sequenceId = result.sequenceId();
        }
        found.push_back(std::move(symbol));
    }
    return found;
}

std::vector<FoundSymbol> Detect(const GreyImage& image) {
    // The view only refers to the pixels, so the image must outlive the search.
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                                ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints = BaseHints();
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    return Collect(ZXing::ReadBarcodes(view, hints));
}

// Bilinear resampling, which also smooths the steps of a nearest-pixel copy.
GreyImage Rescaled(const GreyImage& image, Scale scale) {
    GreyImage copy;
    // Multiplied before dividing, as 1 / 2 alone would be 0 in integers. Fractions are cut off: 33
    // pixels at 3/2 become 49.
    copy.width = image.width * scale.numerator / scale.denominator;
    copy.height = image.height * scale.numerator / scale.denominator;
    // Too small to hold a symbol, or so large that searching it would take long.
    if (copy.width < 21 || copy.height < 21 ||
        static_cast<std::uint64_t>(copy.width) * copy.height > maxRescaledPixels) {
        // The empty image tells FindSymbols to skip this scale.
        return {};
    }
    copy.pixels.resize(static_cast<std::size_t>(copy.width) * copy.height);
    const double step = static_cast<double>(scale.denominator) / scale.numerator;
    for (int y = 0; y < copy.height; ++y) {
        // Maps pixel centre to pixel centre. At double size the step is 0.5: y = 0 gives -0.25,
        // raised to 0, and y = 1 gives 0.25, a blend of three quarters row 0 and one quarter row
        // 1.
        const double sy = std::max(0.0, (y + 0.5) * step - 0.5);
        const int y0 = std::min(static_cast<int>(sy), image.height - 1);
        // On the last row y1 equals y0, so the edge is blended with itself and nothing past the
        // image is read.
        const int y1 = std::min(y0 + 1, image.height - 1);
        const double fy = sy - y0;
        for (int x = 0; x < copy.width; ++x) {
            const double sx = std::max(0.0, (x + 0.5) * step - 0.5);
            const int x0 = std::min(static_cast<int>(sx), image.width - 1);
            const int x1 = std::min(x0 + 1, image.width - 1);
            const double fx = sx - x0;
            const auto at = [&](int px, int py) {
                return static_cast<double>(
                    image.pixels[static_cast<std::size_t>(py) * image.width + px]);
            };
            // Blends along x in both rows, then between them along y. At half size fx and fy are
            // both 0.5, so each new pixel is the mean of a 2 x 2 block.
            const double top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
            const double bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
            copy.pixels[static_cast<std::size_t>(y) * copy.width + x] =
                static_cast<std::uint8_t>(std::lround(top + (bottom - top) * fy));
        }
    }
    return copy;
}

}  // namespace

std::vector<FoundSymbol> FindSymbols(const GreyImage& image) {
    // The later code indexes the pixels by width and height, so a buffer of any other size is
    // turned away here.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        return {};
    }
    // The pure reader takes the whole image for one symbol on an exact grid:
    // fast, and right even at one pixel per module.
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                                ZXing::ImageFormat::Lum);
    ZXing::DecodeHints pure = BaseHints();
    pure.setIsPure(true);
    if (std::vector<FoundSymbol> found = Collect({ZXing::ReadBarcode(view, pure)});
        !found.empty()) {
        return found;
    }
    if (std::vector<FoundSymbol> found = Detect(image); !found.empty()) {
        return found;
    }
    for (const Scale scale : rescaledCopies) {
        const GreyImage copy = Rescaled(image, scale);
        if (copy.pixels.empty()) {
            continue;
        }
        if (std::vector<FoundSymbol> found = Detect(copy); !found.empty()) {
            return found;
        }
    }
    // No symbol is not an error: VantrelReadSymbols still reports the image as read, with a count
    // of 0.
    return {};
}
