#include "symbol_search.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "finder_patterns.h"
#include "resampling.h"
#include "version_table.h"

namespace {

using Clock = std::chrono::steady_clock;

// Copies larger than this are not searched: searching them would take long.
constexpr std::uint64_t maxSearchedPixels = 4096 * 4096;
// More symbols shown by their finder patterns than a page of them holds, none of them read.
constexpr int maxSeenUnread = 16;
// A picture whose longer side is at most this is also searched at 3 times its size.
constexpr int smallPictureSide = 640;

ZXing::DecodeHints BaseHints() {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setMaxNumberOfSymbols(255);
    return hints;
}

ZXing::ImageView ViewOf(const GreyImage& image) {
    return {image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum};
}

// The version whose data codewords at `level` number `dataCodewords`: unique, since
// the capacity grows with the version at every level. 0 when none has that many.
int VersionHolding(char level, std::size_t dataCodewords) {
    constexpr std::string_view levels = "LMQH";  // the order of dataCapacity
    const std::size_t index = levels.find(level);
    for (int version = 1; index != std::string_view::npos && version <= 40; ++version) {
        if (static_cast<std::size_t>(versionTable[version].dataCapacity[index]) == dataCodewords) {
            return version;
        }
    }
    return 0;
}

FoundSymbol SymbolOf(const ZXing::Result& result) {
    FoundSymbol symbol;
    const std::string level = result.ecLevel();
    symbol.level = level.size() == 1 ? level[0] : 0;
    // zxing-cpp 1.4 tells the version only through the data codewords it read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    symbol.version = VersionHolding(symbol.level, result.rawBytes().size());
#pragma GCC diagnostic pop
    symbol.bytes.assign(result.bytes().begin(), result.bytes().end());
    symbol.sequenceIndex = result.sequenceIndex();
    symbol.sequenceSize = result.sequenceSize();
    if (symbol.sequenceSize > -1) {
        symbol.sequenceId = result.sequenceId();
    }
    return symbol;
}

bool SameSymbol(const FoundSymbol& a, const FoundSymbol& b) {
    return a.bytes == b.bytes && a.sequenceIndex == b.sequenceIndex &&
           a.sequenceSize == b.sequenceSize && a.sequenceId == b.sequenceId;
}

// A located symbol in the original image's coordinates.
struct Quad {
    std::array<double, 4> x;
    std::array<double, 4> y;
};

Quad QuadOf(const ZXing::Position& position, double scale) {
    Quad quad{};
    for (int i = 0; i < 4; ++i) {
        quad.x[i] = position[i].x / scale;
        quad.y[i] = position[i].y / scale;
    }
    return quad;
}

bool Inside(const Quad& quad, double px, double py) {
    // Inside a convex quadrilateral: on the same side of all four edges.
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const double cross =
            (quad.x[j] - quad.x[i]) * (py - quad.y[i]) - (quad.y[j] - quad.y[i]) * (px - quad.x[i]);
        const int side = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (side != 0) {
            if (sign != 0 && side != sign) {
                return false;
            }
            sign = side;
        }
    }
    return true;
}

bool Overlaps(const Quad& a, const Quad& b) {
    const double cx = (b.x[0] + b.x[1] + b.x[2] + b.x[3]) / 4;
    const double cy = (b.y[0] + b.y[1] + b.y[2] + b.y[3]) / 4;
    const double ax = (a.x[0] + a.x[1] + a.x[2] + a.x[3]) / 4;
    const double ay = (a.y[0] + a.y[1] + a.y[2] + a.y[3]) / 4;
    return Inside(a, cx, cy) || Inside(b, ax, ay);
}

// What the passes found so far: the symbols read, where they are, and the
// places where a symbol was located but not read.
class Findings {
  public:
    void Add(const ZXing::Results& results, double scale) {
        for (const ZXing::Result& result : results) {
            const Quad quad = QuadOf(result.position(), scale);
            if (result.isValid()) {
                // The same symbol found again by another pass: same bytes, same place. Two
                // copies of one symbol side by side are two symbols.
                FoundSymbol symbol = SymbolOf(result);
                bool again = false;
                for (std::size_t i = 0; i < symbols.size() && !again; ++i) {
                    again = SameSymbol(symbols[i], symbol) && Overlaps(read[i], quad);
                }
                if (!again) {
                    symbols.push_back(std::move(symbol));
                    read.push_back(quad);
                }
            } else if (result.format() == ZXing::BarcodeFormat::QRCode) {
                unread.push_back(quad);
            }
        }
    }

    bool AnyRead() const { return !symbols.empty(); }

    bool AnyOfASet() const {
        return std::any_of(symbols.begin(), symbols.end(),
                           [](const FoundSymbol& s) { return s.sequenceSize > 0; });
    }

    // Places located but not read by any pass, each counted once.
    int UnreadPlaces() const {
        std::vector<Quad> distinct;
        for (const Quad& quad : unread) {
            const auto overlapsIt = [&](const Quad& other) { return Overlaps(other, quad); };
            if (std::none_of(read.begin(), read.end(), overlapsIt) &&
                std::none_of(distinct.begin(), distinct.end(), overlapsIt)) {
                distinct.push_back(quad);
            }
        }
        return static_cast<int>(distinct.size());
    }

    std::vector<FoundSymbol> symbols;

  private:
    std::vector<Quad> read;
    std::vector<Quad> unread;
};

ZXing::Results Detect(const GreyImage& image, ZXing::Binarizer binarizer, bool downscale) {
    ZXing::DecodeHints hints = BaseHints();
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setReturnErrors(true);
    hints.setBinarizer(binarizer);
    hints.setTryDownscale(downscale);
    return ZXing::ReadBarcodes(ViewOf(image), hints);
}

// Nearly every pixel near black or white: a rendered or thresholded image,
// where the exact-grid reader can work; never a photo.
bool IsTwoLevel(const GreyImage& image) {
    std::size_t between = 0;
    for (const std::uint8_t p : image.pixels) {
        between += (p > 48 && p < 208) ? 1 : 0;
    }
    return between * 50 <= image.pixels.size();
}

struct Pass {
    enum class Copy { Original, Inverse, ThreeHalves, Double, Triple, Half } copy;
    ZXing::Binarizer binarizer;
    const char* name;
};

// Cheapest first: the half-size copy has a quarter of the pixels.
constexpr std::array<Pass, 7> passes{{
    {Pass::Copy::Original, ZXing::Binarizer::LocalAverage, "detection"},
    {Pass::Copy::Half, ZXing::Binarizer::LocalAverage, "half size"},
    {Pass::Copy::Inverse, ZXing::Binarizer::LocalAverage, "inverted"},
    {Pass::Copy::ThreeHalves, ZXing::Binarizer::LocalAverage, "bicubic 3/2"},
    {Pass::Copy::Double, ZXing::Binarizer::LocalAverage, "bicubic 2"},
    {Pass::Copy::Triple, ZXing::Binarizer::LocalAverage, "bicubic 3 (small)"},
    {Pass::Copy::Double, ZXing::Binarizer::GlobalHistogram, "global histogram, 2"},
}};

double ScaleOf(Pass::Copy copy) {
    switch (copy) {
        case Pass::Copy::ThreeHalves:
            return 1.5;
        case Pass::Copy::Double:
            return 2;
        case Pass::Copy::Triple:
            return 3;
        case Pass::Copy::Half:
            return 0.5;
        default:
            return 1;
    }
}

// The copy a pass searches, made once for the passes that share it; empty when
// it is too small to hold a symbol or too large to search.
class Copies {
  public:
    explicit Copies(const GreyImage& image) : original(image) {}

    const GreyImage* Get(Pass::Copy copy) {
        if (copy == Pass::Copy::Original) {
            return &original;
        }
        std::optional<GreyImage>& made = copies[static_cast<std::size_t>(copy)];
        if (!made) {
            made = Make(copy);
        }
        return made->pixels.empty() ? nullptr : &*made;
    }

  private:
    GreyImage Make(Pass::Copy copy) const {
        const double scale = ScaleOf(copy);
        const double width = original.width * scale;
        const double height = original.height * scale;
        if (width < 21 || height < 21 || width * height > static_cast<double>(maxSearchedPixels) ||
            (copy == Pass::Copy::Triple &&
             std::max(original.width, original.height) > smallPictureSide)) {
            return {};
        }
        switch (copy) {
            case Pass::Copy::Inverse:
                return Inverted(original);
            case Pass::Copy::ThreeHalves:
                return Enlarged(original, 3, 2);
            case Pass::Copy::Double:
                return Enlarged(original, 2, 1);
            case Pass::Copy::Triple:
                return Enlarged(original, 3, 1);
            case Pass::Copy::Half:
                return Halved(original);
            default:
                return {};
        }
    }

    const GreyImage& original;
    std::array<std::optional<GreyImage>, 6> copies;
};

}  // namespace

std::vector<std::string> SearchPassNames() {
    std::vector<std::string> names{"exact grid"};
    for (const Pass& pass : passes) {
        names.emplace_back(pass.name);
    }
    return names;
}

std::vector<FoundSymbol> FindOnExactGrid(const GreyImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height ||
        !IsTwoLevel(image)) {
        return {};
    }
    // The pure reader takes the whole image for one symbol on an exact grid:
    // fast, and right even at one pixel per module.
    ZXing::DecodeHints pure = BaseHints();
    pure.setIsPure(true);
    // The image is two-level: a fixed threshold binarizes it exactly, and costs least.
    pure.setBinarizer(ZXing::Binarizer::FixedThreshold);
    const ZXing::Result result = ZXing::ReadBarcode(ViewOf(image), pure);
    if (!result.isValid()) {
        return {};
    }
    return {SymbolOf(result)};
}

SearchOutcome FindSymbols(const GreyImage& image, const SearchOptions& options) {
    SearchOutcome outcome;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        return outcome;
    }
    if (!options.everyPass && (options.passes & 1u) != 0) {
        if (std::vector<FoundSymbol> found = FindOnExactGrid(image); !found.empty()) {
            outcome.symbols = std::move(found);
            return outcome;
        }
    }
    Findings findings;
    Copies copies(image);
    // A pass costs about what the first one did, in proportion to its pixels.
    double secondsPerPixel = 0;
    // Symbols shown by their finder patterns, counted once the first pass has read nothing.
    int seen = -1;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const Pass& pass = passes[i];
        if ((options.passes & (2u << i)) == 0) {
            continue;
        }
        // A picture of many finder-like squares of which the first pass read none is no page
        // of symbols at a size the detector misses: the enlarged copies, which cost the more
        // the larger the image is, are not searched.
        if (seen > maxSeenUnread && ScaleOf(pass.copy) > 1 && !options.everyPass) {
            continue;
        }
        const GreyImage* copy = copies.Get(pass.copy);
        if (copy == nullptr) {
            continue;
        }
        const Clock::time_point start = Clock::now();
        const double pixels = static_cast<double>(copy->width) * copy->height;
        if (start + std::chrono::duration<double>(secondsPerPixel * pixels) > options.deadline) {
            outcome.stopped = true;
            break;
        }
        // On the original zxing-cpp's own downscaled copies cost as much again on a large page,
        // and the half-size pass reads what they would; on enlarged copies they pay.
        findings.Add(Detect(*copy, pass.binarizer, pass.copy != Pass::Copy::Original),
                     ScaleOf(pass.copy));
        if (secondsPerPixel == 0) {
            secondsPerPixel = std::chrono::duration<double>(Clock::now() - start).count() / pixels;
            if (!findings.AnyRead()) {
                seen = SymbolsSeen(image);
            }
        }
        const bool goOn =
            options.everyPass || (findings.AnyOfASet() && findings.UnreadPlaces() > 0);
        if (findings.AnyRead() && !goOn) {
            break;
        }
    }
    outcome.symbols = std::move(findings.symbols);
    outcome.unread = findings.UnreadPlaces();
    // Counted by their finder patterns only where it is told: nothing read, or a set's
    // image searched through.
    if ((outcome.symbols.empty() || options.everyPass) && !outcome.stopped) {
        outcome.unread = std::max(outcome.unread, (seen >= 0 ? seen : SymbolsSeen(image)) -
                                                      static_cast<int>(outcome.symbols.size()));
    }
    if (!outcome.symbols.empty() && !options.everyPass) {
        outcome.stopped = false;
    }
    return outcome;
}
