// The manual pages and the README list the exit statuses in their own words,
// but each as a row of the one table: the same numbers, names and order.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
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

// A page's entries under `heading`: ".\" ExitStatus::Name", ".TP", ".B N".
std::vector<Listed> ListedInManualPage(const std::string& page, const std::string& heading) {
    const std::vector<std::string> lines = LinesOf(page);
    std::vector<Listed> listed;
    bool inSection = false;
    std::string name;
    const std::regex nameLine(R"(^\.\\" ExitStatus::(\w+)$)");
    const std::regex tagLine(R"(^\.B (\d+)$)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with(".SH ")) {
            inSection = lines[i] == ".SH " + heading;
            continue;
        }
        std::smatch match;
        if (!inSection) {
            continue;
        }
        if (std::regex_match(lines[i], match, nameLine)) {
            name = match[1];
        } else if (i > 0 && lines[i - 1].starts_with(".TP") &&
                   std::regex_match(lines[i], match, tagLine)) {
            listed.push_back({std::stoi(match[1]), name});
            name.clear();
        }
    }
    return listed;
}

// The README's table: "| N | `Name` | meaning |" under its heading row.
std::vector<Listed> ListedInReadme() {
    std::vector<Listed> listed;
    bool inTable = false;
    const std::regex row(R"(^\| (\d+) \| `(\w+)` \|.*\|$)");
    for (const std::string& line : LinesOf("README.md")) {
        if (line.starts_with("| exit | name")) {
            inTable = true;
            continue;
        }
        std::smatch match;
        if (inTable && std::regex_match(line, match, row)) {
            listed.push_back({std::stoi(match[1]), match[2]});
        } else if (inTable && !line.starts_with("|---")) {
            break;
        }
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
