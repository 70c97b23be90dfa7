// The dark modules of a symbol as SVG path data: strokes one unit wide along the middle of each
// row, one per run of dark modules, every move relative to the end of the last run, as in
// "M4 4.5h7m2 0h1" and "m-170 1h3" for the next row. The strokes' butt ends fall on whole units,
// so drawn with stroke-width 1 (the default) the runs cover exactly the modules' squares, and
// neighbouring rows meet without a seam. Shared by the symbol's SVG and the sheet's SVG pages.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

inline void AppendPathNumber(std::string& path, std::int32_t value) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    path.append(digits, static_cast<std::size_t>(end - digits));
}

// Appends the path of the `side` x `side` modules for which `dark(x, y)` holds, the symbol's
// top-left module at (`left`, `top`) in whole units.
template <typename IsDark>
void AppendRunPath(std::string& path, std::int32_t side, std::int32_t left, std::int32_t top,
                   IsDark dark) {
    bool first = true;
    std::int32_t penX = 0;  // where the last run ended
    std::int32_t penY = 0;
    for (std::int32_t y = 0; y < side; ++y) {
        for (std::int32_t x = 0; x < side;) {
            if (!dark(x, y)) {
                ++x;
                continue;
            }
            const std::int32_t start = x;
            while (x < side && dark(x, y)) {
                ++x;
            }
            if (first) {
                path += 'M';
                AppendPathNumber(path, left + start);
                path += ' ';
                AppendPathNumber(path, top + y);
                path += ".5";
                first = false;
            } else {
                path += 'm';
                AppendPathNumber(path, start - penX);
                path += ' ';
                AppendPathNumber(path, y - penY);
            }
            path += 'h';
            AppendPathNumber(path, x - start);
            penX = x;
            penY = y;
        }
    }
}
