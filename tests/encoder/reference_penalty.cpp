#include "reference_penalty.h"

#include <cstdlib>
#include <initializer_list>

namespace {

bool IsDark(std::uint8_t b) {
    return (b & (ModuleFlag::FunctionDark | ModuleFlag::MaskedBit)) != 0;
}

// One row or column of the matrix, read along its length.
class Line {
  public:
    Line(const ModuleMatrix& modules, bool column, int index)
        : modules(modules), column(column), index(index) {}

    bool Dark(int t) const { return IsDark(column ? modules[index][t] : modules[t][index]); }

  private:
    const ModuleMatrix& modules;
    bool column;
    int index;
};

// Rule 1: every maximal run of six or more modules of one colour adds its length minus two.
int RunPenalty(const Line& line, int n) {
    int score = 0;
    int runLength = 1;
    for (int t = 1; t <= n; ++t) {
        if (t < n && line.Dark(t) == line.Dark(t - 1)) {
            ++runLength;
            continue;
        }
        if (runLength >= 6) {
            score += 3 + (runLength - 5);
        }
        runLength = 1;
    }
    return score;
}

// Rule 3: dark, light, dark, dark, dark, light, dark with a light module or the edge on both
// sides adds 40.
int FinderLikePenalty(const Line& line, int n) {
    static constexpr bool pattern[7] = {true, false, true, true, true, false, true};
    int score = 0;
    for (int p = 0; p + 7 <= n; ++p) {
        bool matches = true;
        for (int k = 0; k < 7 && matches; ++k) {
            matches = line.Dark(p + k) == pattern[k];
        }
        if (!matches) {
            continue;
        }
        const bool lightBefore = p == 0 || !line.Dark(p - 1);
        const bool lightAfter = p + 7 == n || !line.Dark(p + 7);
        if (lightBefore && lightAfter) {
            score += 40;
        }
    }
    return score;
}

// Rule 2: every 2 x 2 block of one colour adds 3; overlapping blocks count separately.
int BlockPenalty(const ModuleMatrix& modules, int n) {
    int score = 0;
    for (int x = 0; x + 1 < n; ++x) {
        for (int y = 0; y + 1 < n; ++y) {
            const bool colour = IsDark(modules[x][y]);
            if (IsDark(modules[x + 1][y]) == colour && IsDark(modules[x][y + 1]) == colour &&
                IsDark(modules[x + 1][y + 1]) == colour) {
                score += 3;
            }
        }
    }
    return score;
}

// Rule 4: 10 for every full 5 % that the truncated share of light modules lies off 50 %.
int ProportionPenalty(const ModuleMatrix& modules, int n) {
    int light = 0;
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            light += IsDark(modules[x][y]) ? 0 : 1;
        }
    }
    const int percent = 100 * light / (n * n);
    return 10 * (std::abs(50 - percent) / 5);
}

// The eight data masks as the standard pictures them, drawn from its conditions (i the row,
// j the column, '#' where the data module is inverted):
//   0 (i + j) mod 2 = 0                  4 ((i div 2) + (j div 3)) mod 2 = 0
//   1 i mod 2 = 0                        5 (i j) mod 2 + (i j) mod 3 = 0
//   2 j mod 3 = 0                        6 ((i j) mod 2 + (i j) mod 3) mod 2 = 0
//   3 (i + j) mod 3 = 0                  7 ((i + j) mod 2 + (i j) mod 3) mod 2 = 0
// Every pattern repeats after 12 rows and 6 columns, so one 12 x 6 tile of each, masks 0 to 7
// from left to right, covers the symbol.
constexpr const char* maskTiles[12] = {
    "#.#.#. ###### #..#.. #..#.. ###... ###### ###### #.#.#.",
    ".#.#.# ...... #..#.. ..#..# ###... #..... ###... ...###",
    "#.#.#. ###### #..#.. .#..#. ...### #..#.. ##.##. #...##",
    ".#.#.# ...... #..#.. #..#.. ...### #.#.#. #.#.#. .#.#.#",
    "#.#.#. ###### #..#.. ..#..# ###... #..#.. #.##.# ###...",
    ".#.#.# ...... #..#.. .#..#. ###... #..... #...## .###..",
    "#.#.#. ###### #..#.. #..#.. ...### ###### ###### #.#.#.",
    ".#.#.# ...... #..#.. ..#..# ...### #..... ###... ...###",
    "#.#.#. ###### #..#.. .#..#. ###... #..#.. ##.##. #...##",
    ".#.#.# ...... #..#.. #..#.. ###... #.#.#. #.#.#. .#.#.#",
    "#.#.#. ###### #..#.. ..#..# ...### #..#.. #.##.# ###...",
    ".#.#.# ...... #..#.. .#..#. ...### #..... #...## .###..",
};

}  // namespace

int ReferencePenalty(const ModuleMatrix& modules, int n) {
    int score = 0;
    // Columns first, then rows, for both line rules.
    for (const bool column : {true, false}) {
        for (int index = 0; index < n; ++index) {
            const Line line(modules, column, index);
            score += RunPenalty(line, n) + FinderLikePenalty(line, n);
        }
    }
    score += BlockPenalty(modules, n);
    score += ProportionPenalty(modules, n);
    return score;
}

bool ReferenceMaskInverts(int mask, int i, int j) {
    return maskTiles[i % 12][7 * mask + j % 6] == '#';
}

void ReferenceApplyMask(ModuleMatrix& modules, int n, int mask) {
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            std::uint8_t& module = modules[x][y];
            if (module & ModuleFlag::Function) {
                continue;
            }
            const bool dataDark = (module & ModuleFlag::DataBit) != 0;
            const bool masked = dataDark != ReferenceMaskInverts(mask, y, x);
            module = static_cast<std::uint8_t>((module & ~ModuleFlag::MaskedBit) |
                                               (masked ? ModuleFlag::MaskedBit : 0));
        }
    }
}
