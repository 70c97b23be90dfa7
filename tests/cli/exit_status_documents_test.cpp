// The manual pages and the README list the exit statuses in their own words,
// but each as a row of the one table: the same numbers, names and order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"

namespace {

struct Listed {
    int code;
    std::string name;
    bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& row) {
    return out << row.code << ' ' << row.name;
}

std::vector<Listed> TheTable() {
    std::vector<Listed> rows;
    for (const ExitStatusRow& row : exitStatusTable) {
        rows.push_back({ExitCode(row.status), std::string(row.name)});
    }
    return rows;
}

std::vector<std::string> LinesOf(const std::string& relativePath) {
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/" + relativePath);
    EXPECT_TRUE(file) << relativePath;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The digits of `text` after `prefix` up to `end` (empty for none), as a number; -1 otherwise.
int NumberBetween(std::string_view text, std::string_view prefix, std::string_view end) {
    if (!text.starts_with(prefix) || !text.ends_with(end) ||
        text.size() == prefix.size() + end.size()) {
        return -1;
    }
    const std::string_view digits =
        text.substr(prefix.size(), text.size() - prefix.size() - end.size());
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

// A page's entries under `heading`: ".\" ExitStatus::Name", ".TP", ".B N".
std::vector<Listed> ListedInManualPage(const std::string& page, const std::string& heading) {
    const std::vector<std::string> lines = LinesOf(page);
    std::vector<Listed> listed;
    bool inSection = false;
    std::string name;
    constexpr std::string_view nameMark = ".\\\" ExitStatus::";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.starts_with(".SH ")) {
            inSection = line == ".SH " + heading;
        } else if (inSection && line.starts_with(nameMark)) {
            name = line.substr(nameMark.size());
        } else if (inSection && i > 0 && lines[i - 1].starts_with(".TP")) {
            const int code = NumberBetween(line, ".B ", "");
            if (code >= 0) {
                listed.push_back({code, name});
                name.clear();
            }
        }
    }
    return listed;
}

// The README's table: "| N | `Name` | meaning |" under its heading row.
std::vector<Listed> ListedInReadme() {
    std::vector<Listed> listed;
    bool inTable = false;
    for (const std::string& text : LinesOf("README.md")) {
        const std::string_view line = text;
        if (line.starts_with("| exit | name")) {
            inTable = true;
            continue;
        }
        if (!inTable || line.starts_with("|---")) {
            continue;
        }
        // "| 64 | `Usage` | ..." : the number, then the name between backquotes.
        const std::size_t numberEnd = line.find(" | `");
        const std::size_t nameEnd = line.find("` |", numberEnd + 4);
        if (!line.starts_with("| ") || numberEnd == std::string_view::npos ||
            nameEnd == std::string_view::npos) {
            break;
        }
        listed.push_back({NumberBetween(line.substr(0, numberEnd), "| ", ""),
                          std::string(line.substr(numberEnd + 4, nameEnd - numberEnd - 4))});
    }
    return listed;
}

TEST(CliDocuments, ExitStatusesFollowTheTable) {
    const std::vector<Listed> table = TheTable();
    EXPECT_EQ(ListedInManualPage("man/vantrel-cli.1.in", "EXIT STATUS"), table);
    EXPECT_EQ(ListedInManualPage("man/ja/vantrel-cli.1.in", "終了コード"), table);
    EXPECT_EQ(ListedInReadme(), table);
}

}  // namespace
