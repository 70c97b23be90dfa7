// What each pass of the symbol search reads, and what it costs: for every
// image given, the image is decoded as a restore decodes it and each pass runs
// alone (a pass that finds something in an image where every earlier pass
// found nothing is what that pass adds). Prints one line per image and pass:
//   IMAGE<TAB>PASS<TAB>symbols found<TAB>milliseconds
//   vantrel_search_passes [--half] IMAGE...
// The seeded pictures of tests/restore/degraded_pictures.sh are its input.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "finder_patterns.h"
#include "image_decoding.h"
#include "symbol_search.h"

int main(int argc, char** argv) {
    const std::vector<std::string> names = SearchPassNames();
    // --half: JPEGs decoded at half size, as a restore first decodes a large photo.
    bool half = false;
    for (int a = 1; a < argc; ++a) {
        if (std::string(argv[a]) == "--half") {
            half = true;
            continue;
        }
        std::ifstream in(argv[a], std::ios::binary);
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
        GreyImage image;
        std::string cause;
        const auto start = std::chrono::steady_clock::now();
        if (!DecodeImage(file, half, image, cause)) {
            std::printf("%s\tdecoding\t-1\t0\n", argv[a]);
            continue;
        }
        const double decoding =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("%s\tdecoding\t0\t%.2f\n", argv[a], decoding);
        const auto seeing = std::chrono::steady_clock::now();
        const int seen = SymbolsSeen(image);
        std::printf(
            "%s\tseen by finder patterns\t%d\t%.2f\n", argv[a], seen,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - seeing)
                .count());
        for (std::size_t i = 0; i < names.size(); ++i) {
            SearchOptions options;
            options.passes = 1u << i;
            options.everyPass = i > 0;  // the exact grid runs only outside the every-pass mode
            const auto begin = std::chrono::steady_clock::now();
            const SearchOutcome outcome = FindSymbols(image, options);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                    .count();
            std::printf("%s\t%s\t%zu\t%.2f\n", argv[a], names[i].c_str(), outcome.symbols.size(),
                        ms);
        }
    }
    return 0;
}
