/*
 * Renders a finished RestoreReport as a string, either JSON for scripts or translated lines for a
 * reader; printing is left to the caller. Both forms go through the images with their symbols
 * first and the files after them, but only the JSON carries the statuses, the unread values and
 * the problems. The JSON helpers each append one complete object to the writer they are handed, so
 * they have to be called while an array is open in it. The report itself is only read.
 */
#include "restore_report.h"

#include <cstdio>

#include "json_writer.h"
#include "time_text.h"
#include "translated_text.h"

namespace {

// A total above 0 marks a symbol that belongs to a set. Without one, position, total and parity
// are still written, as null, so every symbol object has these three keys; members, in contrast,
// appears only for a recovery symbol.
void WriteSymbol(JsonWriter& json, const RestoreReport::Symbol& symbol) {
    json.BeginObject();
    json.Member("kind", symbol.recovery ? "recovery" : "data");
    if (symbol.recovery) {
        json.Member("members", symbol.members);
    }
    if (symbol.total > 0) {
        json.Member("position", symbol.position);
        json.Member("total", symbol.total);
        json.Member("parity", symbol.parity);
    } else {
        json.Key("position");
        json.Null();
        json.Key("total");
        json.Null();
        json.Key("parity");
        json.Null();
    }
    json.Key("version");
    // A version or level of 0 means there is no value to tell, and becomes null instead of a
    // misleading 0. The level is a single character, hence the one-character string built for it.
    symbol.version > 0 ? json.Integer(symbol.version) : json.Null();
    json.Key("level");
    symbol.level != 0 ? json.String(std::string(1, symbol.level)) : json.Null();
    json.Member("size", static_cast<std::uint64_t>(symbol.size));
    json.EndObject();
}

void WriteFile(JsonWriter& json, const RestoreReport::File& file) {
    json.BeginObject();
    json.Key("file");
    // An empty path means that no output name is known, which the JSON tells as null and not as an
    // empty string.
    file.path.empty() ? json.Null() : json.String(file.path);
    json.Member("written", file.written);
    json.Member("payload", file.archive ? "lzh" : "bytes");
    json.Key("member");
    file.archive ? json.String(file.member) : json.Null();
    json.Member("size", file.size);
    json.Key("modified");
    // Both time keys come from the same optional value, so they are either both set or both null.
    // The text form is in UTC, which keeps the JSON independent of the machine's time zone.
    file.modified ? json.Integer(*file.modified) : json.Null();
    json.Key("modifiedUtc");
    file.modified ? json.String(TimeText(*file.modified, "%Y-%m-%dT%H:%M:%SZ", TimeZone::Utc))
                  : json.Null();
    json.Key("images");
    json.BeginArray();
    for (const std::string& image : file.images) {
        json.String(image);
    }
    json.EndArray();
    json.EndObject();
}

// Builds the line from parts that each bring their own separators. In English, a data symbol at
// position 2 of 3 with parity 5A, version 7, level M and 120 bytes gives "  set 2 / 3, parity 5A,
// version 7 level M, 120 bytes". Recovery is tested before total, so a recovery symbol gets the R
// form whatever its total is.
std::string SymbolLine(const RestoreReport::Symbol& symbol) {
    std::string line = "  ";
    if (symbol.recovery) {
        line += FormattedText(Translated("recovery R%d / %d (%d data symbols), parity %s, "),
                              static_cast<int>(symbol.position), static_cast<int>(symbol.total),
                              static_cast<int>(symbol.members), symbol.parity.c_str());
    } else if (symbol.total > 0) {
        line +=
            FormattedText(Translated("set %d / %d, parity %s, "), static_cast<int>(symbol.position),
                          static_cast<int>(symbol.total), symbol.parity.c_str());
    }
    if (symbol.version > 0) {
        line += FormattedText(Translated("version %d"), static_cast<int>(symbol.version));
    }
    if (symbol.level != 0) {
        line += FormattedText(Translated(" level %c"), symbol.level);
    }
    // The number only selects the singular or plural form; it is printed as ready text through %s,
    // so the translated format does not depend on the width of the size's type.
    return line + FormattedText(TranslatedPlural(", %s byte\n", ", %s bytes\n",
                                                 static_cast<unsigned long>(symbol.size)),
                                std::to_string(symbol.size).c_str());
}

}  // namespace

std::string RestoreReportJson(const RestoreReport& report) {
    JsonWriter json;
    json.BeginObject();
    json.Member("mode", report.info ? "info" : "restore");
    json.Member("status", report.status);
    json.Key("images");
    json.BeginArray();
    for (const RestoreReport::Image& image : report.images) {
        json.BeginObject();
        json.Member("image", image.path);
        json.Member("status", image.status);
        json.Key("symbols");
        json.BeginArray();
        for (const RestoreReport::Symbol& symbol : image.symbols) {
            WriteSymbol(json, symbol);
        }
        json.EndArray();
        json.Member("unread", image.unread);
        json.EndObject();
    }
    json.EndArray();
    json.Key("files");
    json.BeginArray();
    for (const RestoreReport::File& file : report.files) {
        WriteFile(json, file);
    }
    json.EndArray();
    json.Key("problems");
    json.BeginArray();
    for (const RestoreReport::Problem& problem : report.problems) {
        json.BeginObject();
        json.Key("path");
        // A problem that has no path to name gets null here; its message is written in either
        // case.
        problem.path.empty() ? json.Null() : json.String(problem.path);
        json.Member("message", problem.message);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    return json.Text() + "\n";
}

std::string RestoreReportText(const RestoreReport& report) {
    std::string text;
    for (const RestoreReport::Image& image : report.images) {
        if (image.symbols.empty()) {
            continue;  // its failure is on standard error
        }
        text += FormattedText(
            TranslatedPlural("%s: %zu QR Code\n", "%s: %zu QR Codes\n", image.symbols.size()),
            image.path == "-" ? Translated("(standard input)") : image.path.c_str(),
            image.symbols.size());
        for (const RestoreReport::Symbol& symbol : image.symbols) {
            text += SymbolLine(symbol);
        }
    }
    for (const RestoreReport::File& file : report.files) {
        text += "→ ";
        if (file.archive) {
            // The stored name as a terminal may show it: no control characters.
            text += FormattedText(Translated("%s of the LZH archive, "), file.plainMember.c_str());
        }
        // Continues the line begun with the arrow: size, then the time if there is one, then what
        // became of the name. Each part after the size starts with its own comma, so a missing
        // time leaves no gap.
        text += FormattedText(
            TranslatedPlural("%s byte", "%s bytes", static_cast<unsigned long>(file.size)),
            std::to_string(file.size).c_str());
        if (file.modified) {
            text += FormattedText(
                Translated(", %s"),
                TimeText(*file.modified, "%Y-%m-%d %H:%M:%S %z", TimeZone::Local).c_str());
        }
        text += file.path.empty()
                    ? std::string(Translated(", its name to be given with -o\n"))
                    : FormattedText(Translated(", restored as %s\n"), file.path.c_str());
    }
    return text;
}
