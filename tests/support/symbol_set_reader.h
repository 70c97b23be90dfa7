// Reading every QR Code symbol in an image file with zxing-cpp, an independent reader, with
// each symbol's structured-append fields: for the tests of sets and sheets. Images of any type
// ImageMagick reads are converted to 8-bit grey first; PDF pages are rendered by pdftoppm.
// Test-only: link ZXing::ZXing and vantrel_output to use it.
#pragma once

#include <ZXing/ReadBarcode.h>
#include <stdio.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp_reader.h"  // GreyImage

struct ReadSymbol {
    int index = -1;  // position in its set, from 0; -1 when not part of a set
    int size = -1;   // symbols in the set
    std::string id;  // the set's parity, as zxing-cpp gives it
    std::vector<std::uint8_t> bytes;
};

// Runs `command` and returns its standard output as one binary PGM (P5, 8 bits), or nothing.
inline GreyImage GreyImageFromCommand(const std::string& command) {
    GreyImage image;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return image;
    }
    int maxValue = 0;
    if (std::fscanf(pipe, "P5 %d %d %d", &image.width, &image.height, &maxValue) == 3 &&
        maxValue == 255 && std::fgetc(pipe) != EOF) {
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        if (std::fread(image.pixels.data(), 1, image.pixels.size(), pipe) != image.pixels.size()) {
            image.pixels.clear();
        }
    }
    pclose(pipe);
    return image;
}

inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The image at `path` (any type ImageMagick reads) as 8-bit grey.
inline GreyImage LoadGreyImage(const std::string& path) {
    return GreyImageFromCommand("/usr/bin/convert " + ShellQuoted(path) +
                                " -colorspace gray -depth 8 pgm:- 2>/dev/null");
}

// Page `page` (from 1) of the PDF at `path`, rendered at `dpi` in grey.
inline GreyImage RenderPdfPage(const std::string& path, int page, int dpi) {
    return GreyImageFromCommand("pdftoppm -gray -r " + std::to_string(dpi) + " -f " +
                                std::to_string(page) + " -l " + std::to_string(page) + " " +
                                ShellQuoted(path) + " 2>/dev/null");
}

// Every QR Code symbol zxing-cpp finds in `image`, each once. zxing-cpp 1.4's default
// binarizer misses some version-40 symbols of a page rendered at 300 pixels per inch that its
// global one reads (and the other way round), so both are tried.
inline std::vector<ReadSymbol> ReadAllSymbols(const GreyImage& image, bool pure = false) {
    std::vector<ReadSymbol> found;
    if (image.pixels.empty()) {
        return found;
    }
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                                ZXing::ImageFormat::Lum);
    for (const auto binarizer :
         {ZXing::Binarizer::LocalAverage, ZXing::Binarizer::GlobalHistogram}) {
        const auto hints = ZXing::DecodeHints()
                               .setFormats(ZXing::BarcodeFormat::QRCode)
                               .setIsPure(pure)
                               .setBinarizer(binarizer);
        for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
            if (!result.isValid()) {
                continue;
            }
            ReadSymbol symbol;
            symbol.index = result.sequenceIndex();
            symbol.size = result.sequenceSize();
            symbol.id = result.sequenceId();
            symbol.bytes.assign(result.bytes().begin(), result.bytes().end());
            const bool seen = std::any_of(found.begin(), found.end(), [&](const ReadSymbol& s) {
                return s.index == symbol.index && s.id == symbol.id && s.bytes == symbol.bytes;
            });
            if (!seen) {
                found.push_back(std::move(symbol));
            }
        }
    }
    return found;
}
