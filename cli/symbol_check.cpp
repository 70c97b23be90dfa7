#include "symbol_check.h"

#include <ZXing/ReadBarcode.h>

#include "bmp_reader.h"

SymbolCheck CheckSymbolFile(const std::string& bmpPath, const std::vector<std::uint8_t>& expected) {
    GreyImage image;
    if (!ReadMonochromeBmp(bmpPath, image)) {
        return SymbolCheck::Unreadable;
    }
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                                ZXing::ImageFormat::Lum);

    // An image as written is an exact grid, which the pure-image reader
    // handles even at one pixel per module; the full detector is the fallback.
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setIsPure(true);
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        hints.setIsPure(false);
        hints.setTryHarder(true);
        result = ZXing::ReadBarcode(view, hints);
    }
    if (!result.isValid()) {
        return SymbolCheck::Unreadable;
    }
    const std::vector<std::uint8_t>& decoded = result.bytes();
    return decoded == expected ? SymbolCheck::Match : SymbolCheck::Mismatch;
}
