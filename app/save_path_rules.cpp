/*
 * Works out save names, parent folders and filter strings by plain string handling, without
 * touching the disk. Filters are cut at their bars into alternating texts and patterns, which lets
 * the save path look up the selected pattern and the chooser's wildcard be put together again
 * field by field. The helpers return views into their arguments, so those strings must outlive the
 * results.
 */
#include "save_path_rules.h"

#include <string_view>
#include <vector>

#include "symbol_file_name.h"

namespace {

constexpr char pathSeparator = '/';

std::string_view LastComponent(std::string_view path) {
    const auto separator = path.find_last_of(pathSeparator);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// A closing bar adds no field: "a|b|" gives "a" and "b". Empty fields in the middle are kept, so
// texts stay at even places and patterns at odd ones.
std::vector<std::string_view> SplitFilter(std::string_view filter) {
    std::vector<std::string_view> fields;
    while (!filter.empty()) {
        const auto bar = filter.find('|');
        fields.push_back(filter.substr(0, bar));
        if (bar == std::string_view::npos) {
            break;
        }
        filter.remove_prefix(bar + 1);
    }
    return fields;
}

bool IsAllFilesPattern(std::string_view pattern) {
    return pattern == "*.*" || pattern == "*";
}

// An extension is what follows the last dot of the name, made of letters and
// digits only: "report.pdf_QRCODE" has none, so the suggested name still ends
// up as a bitmap file.
bool HasExtension(std::string_view name) {
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return false;
    }
    for (const char c : name.substr(dot + 1)) {
        const bool alphanumeric =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alphanumeric) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string InitialSaveFileName(const std::string& inputPath) {
    return SymbolFileName(LastComponent(inputPath));
}

std::string ParentFolder(const std::string& path) {
    const auto separator = path.find_last_of(pathSeparator);
    if (separator == std::string::npos) {
        return {};
    }
    // For "/x" the separator is at 0 and the cut would be empty, which stands for a bare name, so
    // the root is returned by itself.
    return separator == 0 ? std::string(1, pathSeparator) : path.substr(0, separator);
}

std::string CompleteSavePath(const std::string& chosen, const std::string& filter, int filterIndex,
                             const std::string& defaultExtension) {
    const std::vector<std::string_view> fields = SplitFilter(filter);
    // Entry n has its text at 2n and its pattern at 2n + 1: index 1 picks field 3. A negative
    // index wraps here but is refused first below.
    const std::size_t patternField = 2 * static_cast<std::size_t>(filterIndex) + 1;
    if (filterIndex < 0 || patternField >= fields.size() ||
        IsAllFilesPattern(fields[patternField]) || defaultExtension.empty()) {
        return chosen;
    }
    const std::string_view name = LastComponent(chosen);
    if (name.empty() || HasExtension(name)) {
        return chosen;
    }
    return chosen + "." + defaultExtension;
}

std::string ChooserWildcard(const std::string& filter) {
    const std::vector<std::string_view> fields = SplitFilter(filter);
    std::string wildcard;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            wildcard += '|';
        }
        const bool isPattern = i % 2 == 1;
        // Only odd fields are widened; a text that happens to read "*.*" stays.
        wildcard += isPattern && IsAllFilesPattern(fields[i]) ? std::string_view("*") : fields[i];
    }
    return wildcard;
}
