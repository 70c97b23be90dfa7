#include "command_line.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "unlha.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A token ends at a blank or at the end of the line; a quoted path at its
// closing quote, which a blank or the end must follow.
int NextToken(const char*& p, std::string_view& token, bool& quoted) {
    while (IsBlank(*p)) {
        ++p;
    }
    quoted = *p == '"';
    if (quoted) {
        const char* close = std::strchr(p + 1, '"');
        if (close == nullptr) {
            return UnlhaBadCommandLine;
        }
        token = std::string_view(p + 1, static_cast<std::size_t>(close - p - 1));
        p = close + 1;
        if (*p != '\0' && !IsBlank(*p)) {
            return UnlhaBadCommandLine;
        }
        return UnlhaOk;
    }
    const char* begin = p;
    while (*p != '\0' && !IsBlank(*p) && *p != '"') {
        ++p;
    }
    if (*p == '"') {
        return UnlhaBadCommandLine;  // a quote inside a word
    }
    token = std::string_view(begin, static_cast<std::size_t>(p - begin));
    return UnlhaOk;
}

}  // namespace

int ParseCommandLine(const char* line, ArchiverCommand& command) {
    if (line == nullptr) {
        return UnlhaBadCommandLine;
    }
    const char* p = line;
    std::string_view token;
    bool quoted = false;
    if (NextToken(p, token, quoted) != UnlhaOk || token.empty()) {
        return UnlhaBadCommandLine;
    }
    if (quoted || token != "a") {
        return UnlhaUnknownCommand;
    }

    std::vector<std::string_view> paths;
    for (;;) {
        if (const int result = NextToken(p, token, quoted); result != UnlhaOk) {
            return result;
        }
        if (!quoted && token.empty()) {
            break;  // end of the line
        }
        if (quoted) {
            if (token.empty() || paths.size() == 2) {
                return UnlhaBadCommandLine;
            }
            paths.push_back(token);
        } else if (token[0] == '-') {
            if (!paths.empty()) {
                return UnlhaBadCommandLine;  // switches come before the paths
            }
            if (token != "-a1" && token != "-ji0") {
                return UnlhaUnknownSwitch;
            }
        } else {
            return UnlhaBadCommandLine;  // a path without quotes, or a stray word
        }
    }
    if (paths.size() != 2) {
        return UnlhaBadCommandLine;
    }
    command.archivePath.assign(paths[0]);
    command.inputPath.assign(paths[1]);
    return UnlhaOk;
}
