/*
 * Makes resized or inverted copies of grey images. Enlarged uses a separable cubic filter: TapsFor
 * works out, once per output column and once per output row, which four source samples count and
 * how much. Source rows are then resampled across on demand, and four of them are mixed down into
 * each output row. Halved averages blocks of 2 x 2 pixels, and Inverted swaps dark and light.
 */
#include "resampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// The four source samples of one output sample and their weights.
struct Taps {
    std::array<int, 4> at;
    std::array<float, 4> weight;
};

// Catmull-Rom (a = -1/2) at distance d from the sample.
float Cubic(float d) {
    d = std::fabs(d);
    if (d < 1) {
        return (1.5f * d - 2.5f) * d * d + 1;
    }
    if (d < 2) {
        return ((-0.5f * d + 2.5f) * d - 4) * d + 2;
    }
    return 0;
}

// Both factors must be positive, and `from` at least 1 when there is output, or the clamp below
// has no valid range. The step comes from the ratio, not from the two sizes, so rounding the
// output size down does not stretch the picture.
std::vector<Taps> TapsFor(int from, int to, int numerator, int denominator) {
    std::vector<Taps> taps(static_cast<std::size_t>(to));
    const double step = static_cast<double>(denominator) / numerator;
    for (int i = 0; i < to; ++i) {
        // Aligns pixel centres, not corners. When doubling, output 0 lies at 0.5 * 0.5 - 0.5 =
        // -0.25: base -1, t = 0.75, and taps -2, -1, 0, 1 clamp to 0, 0, 0, 1. Rounding must be
        // downward, so that t stays from 0 to 1.
        const double source = (i + 0.5) * step - 0.5;
        const int base = static_cast<int>(std::floor(source));
        const auto t = static_cast<float>(source - base);
        Taps& tap = taps[static_cast<std::size_t>(i)];
        for (int k = 0; k < 4; ++k) {
            tap.at[k] = std::clamp(base - 1 + k, 0, from - 1);
            // Tap k sits at base + k - 1, so its distance from the source position is t - (k - 1).
            tap.weight[k] = Cubic(t - static_cast<float>(k - 1));
        }
    }
    return taps;
}

}  // namespace

GreyImage Enlarged(const GreyImage& image, int numerator, int denominator) {
    GreyImage copy;
    // The product is taken in 64 bits and the division rounds down: 5 pixels at 3/2 become 7.
    copy.width =
        static_cast<std::int32_t>(static_cast<std::int64_t>(image.width) * numerator / denominator);
    copy.height = static_cast<std::int32_t>(static_cast<std::int64_t>(image.height) * numerator /
                                            denominator);
    copy.pixels.resize(static_cast<std::size_t>(copy.width) * copy.height);
    const std::vector<Taps> across = TapsFor(image.width, copy.width, numerator, denominator);
    const std::vector<Taps> down = TapsFor(image.height, copy.height, numerator, denominator);
    // Rows resampled across, kept for the four source rows the current output row needs.
    std::array<std::vector<float>, 4> rows;
    // The source row held in each slot; -1 matches no row, so the first use fills the slot.
    std::array<int, 4> rowOf{-1, -1, -1, -1};
    for (auto& row : rows) {
        row.resize(static_cast<std::size_t>(copy.width));
    }
    const auto rowAcross = [&](int y) -> const std::vector<float>& {
        // The slot is the row number modulo 4, so four neighbouring rows fit side by side. Output
        // rows go downward, and a source row still in its slot is reused instead of resampled.
        std::vector<float>& row = rows[static_cast<std::size_t>(y & 3)];
        if (rowOf[static_cast<std::size_t>(y & 3)] != y) {
            const std::uint8_t* source =
                image.pixels.data() + static_cast<std::size_t>(y) * image.width;
            for (int x = 0; x < copy.width; ++x) {
                const Taps& tap = across[static_cast<std::size_t>(x)];
                row[static_cast<std::size_t>(x)] =
                    tap.weight[0] * source[tap.at[0]] + tap.weight[1] * source[tap.at[1]] +
                    tap.weight[2] * source[tap.at[2]] + tap.weight[3] * source[tap.at[3]];
            }
            rowOf[static_cast<std::size_t>(y & 3)] = y;
        }
        return row;
    };
    for (int y = 0; y < copy.height; ++y) {
        const Taps& tap = down[static_cast<std::size_t>(y)];
        // Clamped taps at the edges repeat a row; distinct rows never share a slot.
        std::array<const float*, 4> source{};
        for (int k = 0; k < 4; ++k) {
            source[k] = rowAcross(tap.at[k]).data();
        }
        std::uint8_t* out = copy.pixels.data() + static_cast<std::size_t>(y) * copy.width;
        for (int x = 0; x < copy.width; ++x) {
            const float value = tap.weight[0] * source[0][x] + tap.weight[1] * source[1][x] +
                                tap.weight[2] * source[2][x] + tap.weight[3] * source[3][x];
            // Negative weights can overshoot at sharp edges: halfway between the first two of 0,
            // 255, 255, 255 the sum is 1.0625 * 255, about 271, which would wrap in a byte without
            // the clamp.
            out[x] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return copy;
}

GreyImage Halved(const GreyImage& image) {
    GreyImage copy;
    // An odd last column or row is dropped: 5 pixels become 2, and 1 becomes 0.
    copy.width = image.width / 2;
    copy.height = image.height / 2;
    copy.pixels.resize(static_cast<std::size_t>(copy.width) * copy.height);
    for (int y = 0; y < copy.height; ++y) {
        const std::uint8_t* top =
            image.pixels.data() + static_cast<std::size_t>(2 * y) * image.width;
        const std::uint8_t* bottom = top + image.width;
        std::uint8_t* out = copy.pixels.data() + static_cast<std::size_t>(y) * copy.width;
        for (int x = 0; x < copy.width; ++x) {
            // Adding 2 rounds to the nearest value, halves upward: 10, 10, 11, 11 sum to 42, and
            // 44 / 4 is 11.
            out[x] = static_cast<std::uint8_t>(
                (top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) / 4);
        }
    }
    return copy;
}

// Inverting twice gives the original back, as 255 - (255 - p) is p.
GreyImage Inverted(const GreyImage& image) {
    GreyImage copy = image;
    for (std::uint8_t& p : copy.pixels) {
        p = static_cast<std::uint8_t>(255 - p);
    }
    return copy;
}
