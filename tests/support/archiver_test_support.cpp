/*
 * Supports the archiver tests with folder listings, shell commands, generated inputs and calls
 * into the loaded archiver module. The generators depend only on their arguments, so a failing
 * input can be made again from the same size, seed or pattern. Pack builds a command line and
 * hands it to Call, which goes through the function pointer set by the constructor; check Ok()
 * before using either.
 */
#include "archiver_test_support.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

namespace archiver_test {

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // added and a new one opened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

int RunIn(const std::string& folder, const std::string& command, std::string* output) {
    // With && the command does not run in the wrong folder when cd fails.
    const std::string line = "cd " + ShellQuote(folder) + " && " + command + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    std::string text;
    std::size_t got = 0;
    // Reading to the end before pclose keeps the command from blocking on a full pipe while it is
    // being waited for.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, got);
    }
    const int status = pclose(pipe);
    if (output != nullptr) {
        *output = text;
    }
    // -1 also stands for a failed popen, but in that case *output is left untouched.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

std::vector<std::uint8_t> EnglishText(std::size_t size, std::uint32_t seed) {
    static const char* const words[] = {
        "the",     "of",    "and",     "to",      "in",       "a",       "is",     "that",
        "for",     "it",    "as",      "was",     "with",     "be",      "by",     "on",
        "not",     "he",    "this",    "are",     "or",       "his",     "from",   "at",
        "which",   "but",   "have",    "an",      "had",      "they",    "you",    "were",
        "their",   "one",   "all",     "we",      "can",      "her",     "has",    "there",
        "been",    "if",    "more",    "when",    "will",     "would",   "who",    "so",
        "symbol",  "file",  "archive", "version", "capacity", "module",  "error",  "level",
        "program", "image", "bytes",   "window",  "reader",   "printed", "square", "quiet"};
    std::mt19937 random(seed);
    std::string text;
    bool sentenceStart = true;
    while (text.size() < size) {
        std::string word = words[random() % std::size(words)];
        if (sentenceStart) {
            // Works because each word in the table starts with a lowercase ASCII letter: 't'
            // becomes 'T'.
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
            sentenceStart = false;
        }
        text += word;
        // Of 16 values, one ends the line, one ends the sentence, one adds a comma and the other
        // 13 a plain space.
        const unsigned r = random() % 16;
        if (r == 0) {
            text += ".\n";
            sentenceStart = true;
        } else if (r == 1) {
            text += ". ";
            sentenceStart = true;
        } else if (r == 2) {
            text += ", ";
        } else {
            text += ' ';
        }
    }
    // The loop stops at or past size, so the last word or separator may be cut.
    text.resize(size);
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> SourceText(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        text += "static int step_" + std::to_string(i) + "(struct state *s, int value)\n{\n";
        // The numbers vary the otherwise repeated text: i = 15 gives the limit 5 (105 % 100), the
        // mask 0x5f and a call to step_7.
        text += "    if (value < " + std::to_string(i * 7 % 100) + ") {\n";
        text += "        return s->table[value & 0x" + std::to_string(i % 10) + "f];\n    }\n";
        text += "    s->count += value;\n    return step_" + std::to_string(i / 2) +
                "(s, value - 1);\n}\n\n";
    }
    text.resize(size);
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> RepeatedPattern(std::size_t size, const std::string& pattern) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // pattern must not be empty unless size is 0, since the index is taken modulo its length;
        // "abc" with size 5 gives "abcab".
        bytes[i] = static_cast<std::uint8_t>(pattern[i % pattern.size()]);
    }
    return bytes;
}

ArchiverModule::ArchiverModule() {
    // If loading fails, unlha keeps its null initial value and Ok() returns false.
    if (module.Load("unlha32.dll")) {
        unlha = module.Find<int(void*, const char*, char*, unsigned long)>("Unlha");
    }
}

int ArchiverModule::Call(const std::string& commandLine, char* output,
                         unsigned long outputSize) const {
    // There is no null check here, so calling this without Ok() would jump through a null pointer.
    return unlha(nullptr, commandLine.c_str(), output, outputSize);
}

int ArchiverModule::Pack(const std::string& archive, const std::string& input) const {
    char output[128] = {};
    // The module's output text is dropped; callers get only the return value.
    return Call("a -a1 -ji0 \"" + archive + "\" \"" + input + "\"", output, sizeof output);
}

}  // namespace archiver_test
