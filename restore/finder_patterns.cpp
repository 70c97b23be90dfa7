#include "finder_patterns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Places that look like a finder along a row and down its column, kept while scanning (the
// data of a symbol at two pixels per module has many), and the best confirmed ones looked at
// for symbols: more than that is no page of symbols.
constexpr std::size_t maxCandidates = 20000;
constexpr std::size_t maxSquares = 240;

// The threshold between dark and light that separates the histogram best (Otsu): values up to
// it are dark.
int Threshold(const GreyImage& image) {
    std::array<std::uint64_t, 256> histogram{};
    for (const std::uint8_t p : image.pixels) {
        ++histogram[p];
    }
    const double total = static_cast<double>(image.pixels.size());
    double sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += i * static_cast<double>(histogram[i]);
    }
    double below = 0;
    double belowSum = 0;
    double best = -1;
    int threshold = 128;
    for (int t = 0; t < 256; ++t) {
        below += static_cast<double>(histogram[t]);
        belowSum += t * static_cast<double>(histogram[t]);
        if (below == 0 || below == total) {
            continue;
        }
        const double meanBelow = belowSum / below;
        const double meanAbove = (sum - belowSum) / (total - below);
        const double between =
            below * (total - below) * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (between > best) {
            best = between;
            threshold = t;
        }
    }
    return threshold;
}

// Five runs dark, light, dark, light, dark in the proportions 1:1:3:1:1; the module size, or 0.
double FinderModule(const std::array<int, 5>& runs) {
    const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    if (total < 7) {
        return 0;
    }
    const double module = total / 7.0;
    const double slack = module * 0.6;
    for (const int i : {0, 1, 3, 4}) {
        if (std::fabs(runs[i] - module) > slack) {
            return 0;
        }
    }
    return std::fabs(runs[2] - 3 * module) <= 2 * slack ? module : 0;
}

struct Square {
    double x;
    double y;
    double module;
    int hits;
};

class Finder {
  public:
    explicit Finder(const GreyImage& image) : image(image), threshold(Threshold(image)) {}

    std::vector<Square> Squares() {
        for (int y = 0; y < image.height && squares.size() < maxCandidates; ++y) {
            ScanRow(y);
        }
        std::vector<Square> confirmed;
        for (const Square& s : squares) {
            // A square is crossed by about three module heights of rows; two are asked for.
            if (s.hits >= std::max(3.0, 2 * s.module)) {
                confirmed.push_back(s);
            }
        }
        std::stable_sort(confirmed.begin(), confirmed.end(),
                         [](const Square& a, const Square& b) { return a.hits > b.hits; });
        if (confirmed.size() > maxSquares) {
            confirmed.resize(maxSquares);
        }
        return confirmed;
    }

  private:
    bool Dark(int x, int y) const {
        return image.pixels[static_cast<std::size_t>(y) * image.width + x] <= threshold;
    }

    void ScanRow(int y) {
        std::array<int, 5> runs{};
        std::array<int, 5> starts{};
        int count = 0;
        int x = 0;
        // Run lengths of the row, the last five kept; a window starts on a dark run.
        while (x < image.width) {
            const bool dark = Dark(x, y);
            const int start = x;
            while (x < image.width && Dark(x, y) == dark) {
                ++x;
            }
            if (count == 0 && !dark) {
                continue;
            }
            if (count < 5) {
                runs[count] = x - start;
                starts[count] = start;
                ++count;
            } else {
                for (int i = 0; i < 4; ++i) {
                    runs[i] = runs[i + 1];
                    starts[i] = starts[i + 1];
                }
                runs[4] = x - start;
                starts[4] = start;
            }
            if (count == 5 && dark) {
                if (const double module = FinderModule(runs); module > 0) {
                    CheckAcross(starts[2] + runs[2] / 2.0, y, module, runs);
                }
            }
        }
    }

    // Runs from (x, y) one way along the diagonal (dx, dy = +-1): dark, then light, then dark.
    std::array<int, 3> DiagonalRuns(int x, int y, int step) const {
        std::array<int, 3> runs{};
        for (int i = 0; i < 3; ++i) {
            const bool dark = i != 1;
            while (x >= 0 && y >= 0 && x < image.width && y < image.height && Dark(x, y) == dark) {
                ++runs[i];
                x += step;
                y += step;
            }
        }
        return runs;
    }

    // A finder is 1:1:3:1:1 along its diagonal too, which the data of a symbol seldom is.
    bool DiagonalAgrees(int x, int y, double module) const {
        if (!Dark(x, y)) {
            return false;
        }
        const std::array<int, 3> back = DiagonalRuns(x, y, -1);
        const std::array<int, 3> ahead = DiagonalRuns(x, y, 1);
        const std::array<int, 5> runs{back[2], back[1], back[0] + ahead[0] - 1, ahead[1], ahead[2]};
        const double diagonal = FinderModule(runs) / std::sqrt(2.0);
        return diagonal > module * 0.6 && diagonal < module * 1.6;
    }

    // The same proportions down the column through the centre of the middle run.
    void CheckAcross(double centreX, int y, double module, const std::array<int, 5>& across) {
        const int x = static_cast<int>(centreX);
        std::array<int, 5> down{};
        int top = y;
        while (top >= 0 && Dark(x, top)) {
            --top;
        }
        int bottom = y;
        while (bottom < image.height && Dark(x, bottom)) {
            ++bottom;
        }
        down[2] = bottom - top - 1;
        int at = top;
        for (const int i : {1, 0}) {
            const bool dark = i == 0;
            const int from = at;
            while (at >= 0 && Dark(x, at) == dark) {
                --at;
            }
            down[i] = from - at;
        }
        at = bottom;
        for (const int i : {3, 4}) {
            const bool dark = i == 4;
            const int from = at;
            while (at < image.height && Dark(x, at) == dark) {
                ++at;
            }
            down[i] = at - from;
        }
        const double downModule = FinderModule(down);
        const int acrossTotal = across[0] + across[1] + across[2] + across[3] + across[4];
        if (downModule <= 0 || downModule < module * 0.6 || downModule > module * 1.6 ||
            acrossTotal < 7) {
            return;
        }
        const double centreY = top + 1 + down[2] / 2.0;
        const double size = (module + downModule) / 2;
        if (!DiagonalAgrees(x, static_cast<int>(centreY), size)) {
            return;
        }
        for (Square& s : squares) {
            if (std::hypot(s.x - centreX, s.y - centreY) < 3.5 * s.module &&
                size > s.module * 0.6 && size < s.module * 1.6) {
                s.x = (s.x * s.hits + centreX) / (s.hits + 1);
                s.y = (s.y * s.hits + centreY) / (s.hits + 1);
                s.module = (s.module * s.hits + size) / (s.hits + 1);
                ++s.hits;
                return;
            }
        }
        squares.push_back({centreX, centreY, size, 1});
    }

    const GreyImage& image;
    const int threshold;
    std::vector<Square> squares;
};

bool SameSize(const Square& a, const Square& b) {
    return a.module < b.module * 1.4 && b.module < a.module * 1.4;
}

// `corner` is the finder at the right angle; `a` and `b` the other two.
bool FormSymbol(const Square& corner, const Square& a, const Square& b) {
    const double module = (corner.module + a.module + b.module) / 3;
    const double sideA = std::hypot(a.x - corner.x, a.y - corner.y);
    const double sideB = std::hypot(b.x - corner.x, b.y - corner.y);
    const double across = std::hypot(a.x - b.x, a.y - b.y);
    const double side = (sideA + sideB) / 2;
    return std::fabs(sideA - sideB) <= 0.2 * side &&
           std::fabs(across - side * std::sqrt(2.0)) <= 0.2 * side && side >= 14 * module * 0.8 &&
           side <= 170 * module * 1.2;
}

}  // namespace

int SymbolsSeen(const GreyImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        return 0;
    }
    const std::vector<Square> squares = Finder(image).Squares();
    std::vector<bool> used(squares.size(), false);
    int symbols = 0;
    for (std::size_t c = 0; c < squares.size(); ++c) {
        for (std::size_t a = 0; a < squares.size() && !used[c]; ++a) {
            for (std::size_t b = a + 1; b < squares.size() && !used[c]; ++b) {
                if (a == c || b == c || used[a] || used[b] || !SameSize(squares[c], squares[a]) ||
                    !SameSize(squares[c], squares[b]) ||
                    !FormSymbol(squares[c], squares[a], squares[b])) {
                    continue;
                }
                used[a] = used[b] = used[c] = true;
                ++symbols;
            }
        }
    }
    return symbols;
}
