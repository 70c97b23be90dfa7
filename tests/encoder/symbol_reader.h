// Renders a finished symbol the way it is printed (a light quiet zone of four modules, square
// modules of a few pixels) and reads it back with zxing-cpp, an independent reader.
// Test-only: link ZXing::ZXing to use it.
#pragma once

#include <ZXing/ReadBarcode.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "symbol_encoder.h"

struct LuminanceImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row after row, 0 = black, 255 = white
};

inline LuminanceImage RenderSymbol(const SymbolEncoder& encoder, int pixelsPerModule,
                                   int quietZoneModules = 4) {
    const int modulesPerSide = encoder.symbolSize + 2 * quietZoneModules;
    LuminanceImage image;
    image.width = image.height = modulesPerSide * pixelsPerModule;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 255);
    for (int x = 0; x < encoder.symbolSize; ++x) {
        for (int y = 0; y < encoder.symbolSize; ++y) {
            if (encoder.modules[x][y] == 0) {
                continue;
            }
            const int left = (x + quietZoneModules) * pixelsPerModule;
            const int top = (y + quietZoneModules) * pixelsPerModule;
            for (int py = top; py < top + pixelsPerModule; ++py) {
                for (int px = left; px < left + pixelsPerModule; ++px) {
                    image.pixels[static_cast<std::size_t>(py) * image.width + px] = 0;
                }
            }
        }
    }
    return image;
}

// The raw bytes of the QR Code that zxing-cpp finds in the image, or nothing.
inline std::optional<std::vector<std::uint8_t>> ReadQrCode(const LuminanceImage& image) {
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                                ZXing::ImageFormat::Lum);
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid()) {
        return std::nullopt;
    }
    const auto& bytes = result.bytes();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}
