/*
 * Turns the command line into a filled CliOptions and an action, and builds the help text from the
 * same option table. Parsing runs in two stages: each argument is looked up in the table and its
 * row's store function checks and keeps the value, then the options are checked against one
 * another once all are known. The second stage also settles what depends on several options, such
 * as the input path and the image type, so the output path can be derived only after it has set
 * them. Failures travel as a false result with a translated message in `error`, and the first one
 * ends the parsing.
 */
#include "cli_options.h"

#include <algorithm>
#include <cstddef>

#include "exit_status.h"
#include "generate_settings.h"
#include "sheet_format.h"
#include "symbol_file_name.h"
#include "translated_text.h"

namespace {

// Parses a decimal number from `first` to `last` inclusive; no sign, no blanks.
bool ParseNumber(std::string_view text, int first, int last, int& value) {
    // Five digits at most keep the sum below 100,000, so `number` cannot overflow before the range
    // is checked. Leading zeros count as digits: "00007" is 7, but "000007" is refused.
    if (text.empty() || text.size() > 5) {
        return false;
    }
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    if (number < first || number > last) {
        return false;
    }
    // Written only after every check has passed, so a refused text leaves the caller's field as it
    // was.
    value = number;
    return true;
}

// Changes ASCII letters only and does not depend on the locale; any other byte, such as part of a
// UTF-8 character, comes back unchanged.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The sizes must be compared first: std::equal takes its length from `a` alone and would read past
// the end of a shorter `b`.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted += '"';
    return quoted;
}

// Stores a number from `first` to `last` in `field`, or says what it must be.
bool StoreNumber(std::string_view value, int first, int last, int& field, const char* rule,
                 std::string& error) {
    // `rule` arrives as a text that is only marked for translation and is translated here, when
    // the message is really needed. The field is written directly by ParseNumber, so it keeps its
    // old value on failure.
    if (!ParseNumber(value, first, last, field)) {
        error = std::string(Translated(rule)) + ": " + Quoted(value);
        return false;
    }
    return true;
}

// An empty name has to be refused because an empty outputPath is how the later checks and
// OutputPathFor recognise that -o was not given.
bool StoreOutput(std::string_view value, CliOptions& options, std::string& error) {
    if (value.empty()) {
        error = Translated("the output file name is empty");
        return false;
    }
    options.outputPath = std::string(value);
    return true;
}

bool StoreLevel(std::string_view value, CliOptions& options, std::string& error) {
    constexpr std::string_view letters = levelLetters;
    // The position of the letter in levelLetters is the level itself, so "q" becomes Q and is
    // stored as 2. A value of any other length than one is turned into npos at once, which keeps
    // value[0] from being read on an empty value.
    const std::size_t index =
        value.size() == 1 ? letters.find(Upper(value[0])) : std::string_view::npos;
    if (index == std::string_view::npos) {
        error = std::string(Translated("the error-correction level is one of L, M, Q, H")) + ": " +
                Quoted(value);
        return false;
    }
    options.level = static_cast<int>(index);
    return true;
}

bool StoreVersion(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(value, 1, 40, options.version,
                       MarkedForTranslation("the version is a whole number from 1 to 40"), error);
}

// The lower bound of 1 matters beyond the range check: CheckRestoreCombination and
// CheckSplitCombination take a maxVersion above 0 as a sign that the option was given.
bool StoreMaxVersion(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(value, 1, 40, options.maxVersion,
                       MarkedForTranslation("the largest version is a whole number from 1 to 40"),
                       error);
}

// An explicit 0 is a real choice here. The combination checks test recovery >= 0 to see whether
// the option was given, so 0 must not be used to mean "not given".
bool StoreRecovery(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(
        value, 0, 16, options.recovery,
        MarkedForTranslation("the number of recovery QR Codes is a whole number from 0 to 16"),
        error);
}

bool StoreSize(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(value, 1, 20, options.moduleSize,
                       MarkedForTranslation("the module size is a whole number from 1 to 20"),
                       error);
}

bool StoreMargin(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(value, 0, 40, options.margin,
                       MarkedForTranslation("the margin is a number of modules from 0 to 40"),
                       error);
}

// typeGiven records that the type was chosen by the user, which makes SettleOutputType leave it
// alone whatever the extension of the output file says.
bool StoreType(std::string_view value, CliOptions& options, std::string& error) {
    for (const ImageTypeName& name : imageTypeNames) {
        if (SameIgnoringCase(value, name.name)) {
            options.type = name.type;
            options.typeGiven = true;
            return true;
        }
    }
    error = std::string(Translated("the output type is one of BMP, PNG, SVG, UTF8, ANSI")) + ": " +
            Quoted(value);
    return false;
}

bool StoreDpi(std::string_view value, CliOptions& options, std::string& error) {
    return StoreNumber(
        value, 1, 10000, options.dpi,
        MarkedForTranslation("the resolution is a whole number from 1 to 10000 (dpi)"), error);
}

// The automatic choice is kept as -1, outside the range of the prescribed masks 0 to 7. The word
// "auto" is compared exactly, in lower case.
bool StoreMask(std::string_view value, CliOptions& options, std::string& error) {
    if (value == "auto") {
        options.maskPattern = -1;
        return true;
    }
    // The length test refuses values such as "07", which ParseNumber alone would accept as 7.
    if (value.size() != 1 || !ParseNumber(value, 0, 7, options.maskPattern)) {
        error = std::string(Translated("the mask is auto or a whole number from 0 to 7")) + ": " +
                Quoted(value);
        return false;
    }
    return true;
}

// IsPlainMemberName refuses an empty name, so a memberName that is not empty is enough for the
// later checks to know that --name was given.
bool StoreName(std::string_view value, CliOptions& options, std::string& error) {
    if (!IsPlainMemberName(value)) {
        error =
            std::string(Translated("the name in the archive must be a file name without / or \"")) +
            ": " + Quoted(value);
        return false;
    }
    options.memberName = std::string(value);
    return true;
}

// A flag: the option sets its field.
template <bool CliOptions::*field>
bool SetFlag(std::string_view, CliOptions& options, std::string&) {
    // The field is a template argument, so each flag gets a function of its own with the signature
    // the table's store column needs, without a hand-written one per flag. A flag is only ever set
    // here, so repeating it changes nothing.
    options.*field = true;
    return true;
}

// SheetFormatFor is called for its verdict on the file name. The format it finds is dropped and
// only the path is kept, so whoever writes the sheet has to derive the format from the path again.
bool StoreSheet(std::string_view value, CliOptions& options, std::string& error) {
    SheetFormat format = SheetFormat::Pdf;
    if (!SheetFormatFor(value, format)) {
        error =
            std::string(Translated("the printable sheet's file name ends in .pdf, .png or .svg")) +
            ": " + Quoted(value);
        return false;
    }
    options.sheetPath = std::string(value);
    return true;
}

// A stored paper cannot show whether it was chosen or is the default, so paperGiven tells the
// combination checks that --paper was written, even for a value equal to the default.
bool StorePaper(std::string_view value, CliOptions& options, std::string& error) {
    if (SameIgnoringCase(value, "a4")) {
        options.paper = Paper::A4;
    } else if (SameIgnoringCase(value, "letter")) {
        options.paper = Paper::Letter;
    } else {
        error = std::string(Translated("the paper is a4 or letter")) + ": " + Quoted(value);
        return false;
    }
    options.paperGiven = true;
    return true;
}

// A line of the sheet's heading; longer ones would not fit the page.
constexpr std::size_t longestNote = 200;

bool StoreNote(std::string_view value, CliOptions& options, std::string& error) {
    // The limit counts bytes, not characters: a note made of two-byte UTF-8 letters ends at 100 of
    // them. Exactly 200 bytes are still accepted.
    if (value.size() > longestNote) {
        error = FormattedText(Translated("--note takes up to %zu bytes (%zu bytes)"),
                              static_cast<std::size_t>(longestNote), value.size());
        return false;
    }
    options.note = std::string(value);
    options.noteGiven = true;
    return true;
}

// An empty STRING is accepted, so textGiven, not the text, has to tell whether the option was
// used.
bool StoreText(std::string_view value, CliOptions& options, std::string&) {
    options.text = std::string(value);
    options.textGiven = true;
    return true;
}

// Parsing and help both read this table, so a new option needs a row here and a store function. An
// empty value name makes the option a flag, and '\0' means it has no short form. The order of the
// rows is the order of the help. The help texts are handed on through data() without their length,
// so they must be null-terminated literals. Two rows may set the same field, as info and dry-run
// do.
constexpr CliOptionRow optionTable[] = {
    {'o', "output", "FILE",
     MarkedForTranslation("where the image goes; - is standard output (default: INPUT_QRCODE.bmp "
                          "and the like; standard output for standard input and UTF8, ANSI)"),
     StoreOutput},
    {'t', "type", "TYPE",
     MarkedForTranslation(
         "output type BMP|PNG|SVG|UTF8|ANSI (default: from the -o extension .png/.svg, else BMP)"),
     StoreType},
    {'l', "level", "L|M|Q|H", MarkedForTranslation("error-correction level (default: L)"),
     StoreLevel},
    {'v', "symversion", "N",
     MarkedForTranslation("smallest version 1-40 (default: 1; raised when the data needs more)"),
     StoreVersion},
    {'s', "size", "N", MarkedForTranslation("module size 1-20 pixels (default: 2)"), StoreSize},
    {'m', "margin", "N", MarkedForTranslation("margin (quiet zone) 0-40 modules (default: 4)"),
     StoreMargin},
    {'\0', "dpi", "N",
     MarkedForTranslation(
         "resolution stored in the image, 1-10000 dpi (PNG, BMP; SVG: its size in mm)"),
     StoreDpi},
    {'\0', "mask", "auto|0..7",
     MarkedForTranslation("mask pattern (default: auto, the one with the lowest penalty score)"),
     StoreMask},
    {'\0', "text", "STRING",
     MarkedForTranslation("encode the bytes of STRING instead of a file's (written as for "
                          "standard input)"),
     StoreText},
    {'\0', "lha", "",
     MarkedForTranslation(
         "pack the input into an LZH archive first (with the archiver module unlha32.so)"),
     SetFlag<&CliOptions::lhaPacking>},
    {'\0', "name", "NAME",
     MarkedForTranslation(
         "the name in the archive of standard input packed with --lha (default: stdin)"),
     StoreName},
    {'\0', "verify", "",
     MarkedForTranslation(
         "read the written BMP or PNG back, decode it and compare it with the input"),
     SetFlag<&CliOptions::verify>},
    {'d', "restore", "",
     MarkedForTranslation(
         "restore the file from the QR Codes in IMAGE... (an archive: the file in it)"),
     SetFlag<&CliOptions::restore>},
    {'\0', "force", "", MarkedForTranslation("restoring: replace an existing file"),
     SetFlag<&CliOptions::force>},
    {'\0', "raw", "",
     MarkedForTranslation("restoring: write the QR Code's bytes as they are (no unpacking)"),
     SetFlag<&CliOptions::raw>},
    {'\0', "ignore-parity", "",
     MarkedForTranslation("restoring: join a set whose parity does not match when its positions "
                          "and count are complete"),
     SetFlag<&CliOptions::ignoreParity>},
    {'\0', "info", "",
     MarkedForTranslation("show what the images IMAGE... hold (QR Codes, positions in a set, "
                          "version and level, the file's name, size and time); writes nothing"),
     SetFlag<&CliOptions::info>},
    {'\0', "dry-run", "", MarkedForTranslation("-d --dry-run is the same as --info"),
     SetFlag<&CliOptions::info>},
    {'q', "quiet", "", MarkedForTranslation("no line on success; failures are still told"),
     SetFlag<&CliOptions::quiet>},
    {'\0', "json", "",
     MarkedForTranslation("write the result as one line of JSON on standard output (encoding, "
                          "--split, restoring and --info)"),
     SetFlag<&CliOptions::json>},
    {'\0', "split", "",
     MarkedForTranslation("spread the input over up to 16 QR Codes joined by structured append "
                          "when one is not enough (numbered from OUTPUT-01.bmp)"),
     SetFlag<&CliOptions::split>},
    {'\0', "sheet", "FILE",
     MarkedForTranslation(
         "write the QR Codes of --split side by side on a printable sheet (.pdf, .png, .svg)"),
     StoreSheet},
    {'\0', "paper", "a4|letter", MarkedForTranslation("the paper of --sheet (default: a4)"),
     StorePaper},
    {'\0', "recovery", "K",
     MarkedForTranslation("add K recovery QR Codes (0-16) to the set of --split, so that it is "
                          "restored with any K of them lost (default: 0; 2 with --sheet)"),
     StoreRecovery},
    {'\0', "max-version", "N",
     MarkedForTranslation("the largest version 1-40 of --split: smaller ones read more easily and "
                          "take more symbols (default: 40; with --sheet, the version a 300 dpi "
                          "scan reads surely)"),
     StoreMaxVersion},
    {'\0', "note", "TEXT",
     MarkedForTranslation("a one-line note beside the heading of --sheet (up to 200 bytes)"),
     StoreNote},
    {'h', "help", "", MarkedForTranslation("show this help"), SetFlag<&CliOptions::help>},
    {'V', "version", "", MarkedForTranslation("show the program's name and version"),
     SetFlag<&CliOptions::showVersion>},
};

// The test for '\0' keeps a null character in an argument from matching the first row without a
// short name. Case counts: 'v' is the symbol version and 'V' the program's.
const CliOptionRow* FindShort(char name) {
    for (const CliOptionRow& row : optionTable) {
        if (row.shortName != '\0' && row.shortName == name) {
            return &row;
        }
    }
    return nullptr;
}

// Only the full name matches, in its exact case; an abbreviation such as "out" for "output" is
// unknown. The pointer leads into the static table, so it stays valid after the call.
const CliOptionRow* FindLong(std::string_view name) {
    for (const CliOptionRow& row : optionTable) {
        if (row.longName == name) {
            return &row;
        }
    }
    return nullptr;
}

// A restore takes one or more images; the encoding options mean nothing to it.
// The options that only shape a symbol being written, which mean nothing to a restore.
constexpr std::string_view encodingOnlyOptions[] = {
    "type", "level", "symversion", "size", "margin", "dpi", "mask", "text",
};

// The first of `names` among the options given, or an empty view.
template <std::size_t count>
std::string_view FirstGiven(const CliOptions& options, const std::string_view (&names)[count]) {
    // The outer loop runs over the options in the order they were written, so the message names
    // the one the user wrote first. `given` holds long names even for short options: after "-s 4
    // --dpi 300" the answer for the text types is "size".
    for (const std::string_view given : options.given) {
        if (std::find(std::begin(names), std::end(names), given) != std::end(names)) {
            return given;
        }
    }
    return {};
}

// `where` must contain one %.*s. It takes a length and a pointer, because a string_view carries
// its length and need not end in a null character; printf-style formatting expects that length as
// an int.
std::string OptionMeansNothing(std::string_view longName, const char* where) {
    return FormattedText(Translated(where), static_cast<int>(longName.size()), longName.data());
}

// The first conflict found is the one reported. Options that have a default value are looked up in
// `given`, since their fields alone would not show whether the user wrote them; the others can be
// judged by their fields.
bool CheckRestoreCombination(const CliOptions& options, std::string& error) {
    if (const std::string_view option = FirstGiven(options, encodingOnlyOptions); !option.empty()) {
        error = OptionMeansNothing(
            option, MarkedForTranslation("--%.*s has no meaning in restoring (-d, --restore)"));
        return false;
    }
    if (options.info && options.quiet) {
        error = Translated("--quiet has no meaning with --info, whose report is its output");
        return false;
    }
    if (options.info && (!options.outputPath.empty() || options.force)) {
        error = Translated("-o and --force cannot be used with --info (--info writes nothing)");
        return false;
    }
    if (options.json && options.outputPath == "-") {
        error = Translated("--json cannot be used with -o - (both are standard output)");
        return false;
    }
    if (options.operands.empty()) {
        error = Translated("no image to restore is given");
        return false;
    }
    // An empty argument, as a shell passes for "", arrives as an ordinary operand, so it is caught
    // here before anyone tries to open it.
    if (std::find(options.operands.begin(), options.operands.end(), "") != options.operands.end()) {
        error = Translated("an image's file name is empty");
        return false;
    }
    if (options.lhaPacking || options.verify || !options.memberName.empty()) {
        error =
            Translated("--lha, --verify and --name cannot be used with restoring (-d, --restore)");
        return false;
    }
    if (options.split || !options.sheetPath.empty() || options.paperGiven || options.noteGiven) {
        error = Translated(
            "--split, --sheet, --paper and --note cannot be used with restoring (-d, --restore)");
        return false;
    }
    if (options.recovery >= 0 || options.maxVersion > 0) {
        error = Translated(
            "--recovery and --max-version cannot be used with restoring (-d, --restore)");
        return false;
    }
    return true;
}

// A set is several files, so it needs file names; a sheet and its paper belong to a set.
bool CheckSplitCombination(const CliOptions& options, std::string& error) {
    // Without --split the options that describe a set have nothing to act on, so each of them is
    // an error instead of being silently ignored. The remaining checks then apply to sets only.
    if (!options.split) {
        if (!options.sheetPath.empty() || options.paperGiven || options.noteGiven) {
            error = Translated("--sheet, --paper and --note go with --split");
            return false;
        }
        if (options.recovery >= 0 || options.maxVersion > 0) {
            error = Translated("--recovery and --max-version go with --split");
            return false;
        }
        return true;
    }
    if (options.noteGiven && options.sheetPath.empty()) {
        error = Translated("--note goes beside the heading of --sheet (give --sheet FILE)");
        return false;
    }
    // A maxVersion of 0 counts as not given. Equal values pass and leave a single version to use;
    // "-v 20 --max-version 10" would leave none and is refused.
    if (options.maxVersion > 0 && options.version > options.maxVersion) {
        error = FormattedText(Translated("the version %d of -v is above the %d of --max-version"),
                              options.version, options.maxVersion);
        return false;
    }
    // Asking OutputPathFor, not outputPath, also catches standard input without -o, whose output
    // would go to standard output by default. A set read from standard input therefore needs a
    // name from -o.
    if (IsTextType(options.type) || OutputPathFor(options) == standardStream) {
        error = Translated("--split writes image files (BMP, PNG, SVG) only (name them with -o)");
        return false;
    }
    return true;
}

// The checks that concern the options together, once all are read.
// The extension of the file name at the end of `path` ("" for none), with its dot.
std::string_view ExtensionOf(std::string_view path) {
    // The folder part is cut off first, so a dot in it does not count: "a.d/file" has no
    // extension. Only the last dot matters ("a.tar.gz" gives ".gz"), and a leading dot marks a
    // hidden file, so ".png" has none either. The result is a view into `path` and must not
    // outlive it.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view{} : name.substr(dot);
}

// Extensions of image and document types that the tool does not write. A
// symbol written under such a name would be BMP bytes in a file every program
// takes for something else; other names (notes, code.txt, x.bin) say no type.
constexpr std::string_view foreignImageExtensions[] = {
    ".jpg",  ".jpeg", ".jpe", ".jfif", ".gif", ".pdf", ".tif", ".tiff", ".webp", ".avif",
    ".heic", ".heif", ".jxl", ".jp2",  ".ico", ".eps", ".ps",  ".pbm",  ".pgm",  ".ppm",
    ".pnm",  ".xpm",  ".xbm", ".tga",  ".pcx", ".psd", ".xcf", ".emf",  ".wmf",  ".dib",
};

// The output's type from its extension when -t is not given (.png, .svg);
// an extension of a type the tool does not write (.jpg, .gif, .pdf) is
// refused, with the types it writes. A type given with -t wins over the name.
bool SettleOutputType(CliOptions& options, std::string& error) {
    // Nothing is settled when -t was given, when there is no name to read, or when the name has no
    // extension; the type then stays as it is. Letter case is ignored, so "photo.PNG" selects PNG.
    const std::string& out = options.outputPath;
    const std::string_view extension = ExtensionOf(out);
    if (options.typeGiven || out.empty() || out == standardStream || extension.empty()) {
        return true;
    }
    for (const ImageTypeName& name : imageTypeNames) {
        if (!name.extension.empty() && SameIgnoringCase(extension, name.extension)) {
            options.type = name.type;
            return true;
        }
    }
    for (const std::string_view foreign : foreignImageExtensions) {
        if (SameIgnoringCase(extension, foreign)) {
            error = FormattedText(
                Translated("the tool does not write %.*s files: -o takes .bmp, .png or .svg (BMP, "
                           "PNG, SVG), or give -t BMP|PNG|SVG|UTF8|ANSI"),
                static_cast<int>(extension.size()), extension.data());
            return false;
        }
    }
    // An extension on neither list, such as .txt, says nothing about the type, so the name is
    // accepted and options.type keeps its value.
    return true;
}

// The checks that concern the options together, once all are read.
bool CheckCombination(CliOptions& options, std::string& error) {
    // --info reads images just as a restore does, so it is folded into `restore` first. Both the
    // branch below and the action that ParseCliOptions returns rely on this.
    options.restore = options.restore || options.info;
    if (options.restore) {
        return CheckRestoreCombination(options, error);
    }
    if (options.force || options.raw || options.ignoreParity) {
        error =
            Translated("--force, --raw and --ignore-parity are for restoring (-d, --restore) only");
        return false;
    }
    // The text is treated as standard input by adding "-" as the operand. This has to happen
    // before the check for a missing input, and it makes the later rules for standard input apply:
    // without -o the output goes to standard output, and --name may go with --lha.
    if (options.textGiven) {
        if (!options.operands.empty()) {
            error = std::string(Translated("--text takes the place of INPUT")) + ": " +
                    Quoted(options.operands.front());
            return false;
        }
        options.operands.emplace_back(standardStream);
    }
    if (options.operands.empty()) {
        error = Translated("no input file is given");
        return false;
    }
    if (std::find(options.operands.begin(), options.operands.end(), "") != options.operands.end()) {
        error = Translated("the input file name is empty");
        return false;
    }
    // Each input gets a file of its own here, so whatever would merge them or needs a single
    // source is refused: standard input, --split and standard output.
    if (options.operands.size() > 1) {
        // Several inputs: each its own symbol under its default name.
        if (std::find(options.operands.begin(), options.operands.end(), standardStream) !=
            options.operands.end()) {
            error = Translated("standard input (-) can only be the one input");
            return false;
        }
        if (options.split) {
            error = Translated("--split takes one input; several inputs are one symbol each");
            return false;
        }
        if (options.outputPath == standardStream) {
            error = Translated("several inputs cannot all go to standard output (-o -)");
            return false;
        }
        // `inputs` is filled only for two or more operands, so the test below can read a filled
        // list as "several inputs".
        options.inputs = options.operands;
    }
    // Must be set before the checks below, because OutputPathFor reads inputPath when -o is
    // missing.
    options.inputPath = options.operands.front();
    if (!options.inputs.empty() && !options.outputPath.empty()) {
        // -o names the folder of the outputs; its type cannot come from it.
    } else if (!SettleOutputType(options, error)) {
        return false;
    }
    // This comes after SettleOutputType so that it judges the final type. The margin is not on the
    // list, as it is counted in modules and so applies to characters too.
    if (IsTextType(options.type)) {
        constexpr std::string_view imageOnlyOptions[] = {"dpi", "size"};
        if (const std::string_view option = FirstGiven(options, imageOnlyOptions);
            !option.empty()) {
            error = OptionMeansNothing(
                option, MarkedForTranslation("--%.*s has no meaning for the text types UTF8 "
                                             "and ANSI, one character cell per module"));
            return false;
        }
    }
    // Besides "-o -" this catches the cases where standard output is only the default, such as
    // standard input without -o or a text type. The JSON line and the symbol would otherwise mix
    // in one stream.
    if (options.json && OutputPathFor(options) == standardStream) {
        error = Translated("--json cannot be used with -o - (both are standard output)");
        return false;
    }
    if (!options.memberName.empty() &&
        (!options.lhaPacking || options.inputPath != standardStream)) {
        error = Translated("--name is for standard input (-) packed with --lha only");
        return false;
    }
    // The check reads the written file back as an image.
    if (options.verify && ((options.type != ImageType::Bmp && options.type != ImageType::Png) ||
                           OutputPathFor(options) == standardStream)) {
        error = Translated("--verify is for a BMP or PNG file only");
        return false;
    }
    // Comes last because it asks for the output path, which needs the input path and the type
    // settled above.
    return CheckSplitCombination(options, error);
}

}  // namespace

// The span refers to a static array, so callers may keep it and the row pointers for as long as
// the program runs.
std::span<const CliOptionRow> CliOptionTable() {
    return optionTable;
}

const char* const cliUsageText = MarkedForTranslation(
    "Usage: vantrel-cli [OPTION]... INPUT   (INPUT - is standard input)\n"
    "       vantrel-cli -d [-o OUT] [--force] [--raw] [--ignore-parity] IMAGE...\n"
    "vantrel-cli --help explains every option.\n");

// Works in two passes over the table. The first builds the left column and finds its widest entry,
// and the second writes each entry with its help text, so the column adjusts itself when an option
// is added.
std::string CliHelpText() {
    std::string text = Translated(
        "Usage: vantrel-cli [OPTION]... INPUT\n"
        "Keeps the bytes of the file INPUT as they are in one QR Code and writes it as an image "
        "(BMP, PNG, SVG) or as characters for a terminal (UTF8, ANSI).\n"
        "With INPUT - it reads standard input and, without -o, writes to standard output.\n"
        "\n"
        "       vantrel-cli -d [-o OUT] [--force] [--raw] [--ignore-parity] IMAGE...\n"
        "Reads the QR Codes in the images (PNG, JPEG, BMP, PNM, TIFF and others; - is standard "
        "input) and restores the file in the images' folder.\n"
        "An LZH archive gives up the file in it, its CRC checked, under its own name and time; "
        "other bytes are written under the image's name without _QRCODE.bmp or the like.\n"
        "An existing file is replaced only with --force. -o - writes to standard output.\n"
        "\n");
    std::vector<std::string> names;
    std::size_t width = 0;
    for (const CliOptionRow& row : optionTable) {
        // Four blanks take the place of "-o, " for an option without a short form, so that all
        // long names start in the same column.
        std::string name = row.shortName != '\0' ? std::string{'-', row.shortName} + ", " : "    ";
        name += "--";
        name += row.longName;
        if (!row.valueName.empty()) {
            name += ' ';
            name += row.valueName;
        }
        width = std::max(width, name.size());
        names.push_back(std::move(name));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // `width` is at least as large as every name, so the unsigned subtraction cannot wrap and
        // two blanks or more remain. The widest entry, "--paper a4|letter" with its four blanks,
        // has 21 characters; "-q, --quiet" has 11 and gets 21 + 2 - 11 = 12 blanks.
        text += "  " + names[i] + std::string(width + 2 - names[i].size(), ' ');
        // names[i] belongs to optionTable[i], as the first loop adds exactly one name per row.
        text += Translated(optionTable[i].help.data());
        text += '\n';
    }
    text += Translated("\nExit status:\n");
    for (const ExitStatusRow& row : exitStatusTable) {
        const std::string code = std::to_string(ExitCode(row.status));
        // The code is padded to four characters, so one digit gets three blanks. A code must not
        // be longer than that, since the unsigned subtraction would wrap.
        text += "  " + code + std::string(4 - code.size(), ' ');
        text += Translated(row.meaning.data());
        text += '\n';
    }
    text += Translated(
        "\nExamples:\n"
        "  vantrel-cli --text 'hello, world' -o hello.png   the words themselves\n"
        "  vantrel-cli report.pdf -l M                      writes report.pdf_QRCODE.bmp\n"
        "  vantrel-cli a.txt b.txt c.txt                    each into its own symbol\n"
        "  vantrel-cli --split big.log -o backup            backup-01.bmp, backup-02.bmp, ...\n"
        "  vantrel-cli -d backup-*.bmp                      gives big.log back\n");
    return text;
}

// A path from -o wins, even for the text types. Without one, standard input and the text types go
// to standard output, and a file gets a name derived from its own: report.pdf as BMP becomes
// report.pdf_QRCODE.bmp. The input path and the type must be settled before the call.
std::string OutputPathFor(const CliOptions& options) {
    if (!options.outputPath.empty()) {
        return options.outputPath;
    }
    if (options.inputPath == standardStream || IsTextType(options.type)) {
        return std::string(standardStream);
    }
    return SymbolFileName(options.inputPath, NameOf(options.type).extension);
}

// Adds the type's extension where -o names none: "backup" becomes "backup.bmp", while "backup.v2"
// counts as having one and stays. Standard output is left out, as "-" has no extension either and
// would turn into a file name.
std::string SetOutputPathFor(const CliOptions& options) {
    std::string path = OutputPathFor(options);
    if (path != standardStream && ExtensionOf(path).empty()) {
        path += NameOf(options.type).extension;
    }
    return path;
}

// Judges by form alone and does not look for a file. A blank, a "://" or the lack of both slash
// and dot makes it text: "hello" and "my file.txt" count as text, "a.txt" does not. An empty
// operand also gives true.
bool LooksLikeText(std::string_view operand) {
    return operand.find_first_of(" \t\n") != std::string_view::npos ||
           operand.find("://") != std::string_view::npos ||
           operand.find_first_of("/.") == std::string_view::npos;
}

// The name must stand for a file and not a path, so a slash and the folder names "." and ".." are
// out. The limit of 255 counts bytes.
bool IsPlainMemberName(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of("/\"") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Arguments are read from left to right, and operands and options may be mixed. A value option
// given twice keeps the last value, as its store function overwrites the field. After UsageError
// `options` may be partly filled, so only `error` is of use then.
CliAction ParseCliOptions(std::span<const std::string_view> args, CliOptions& options,
                          std::string& error) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" is shorter than two characters and so becomes an operand, meaning standard
        // input. After "--" everything is an operand, which lets a file name begin with a dash.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        // The value of an option that takes one: attached, or the next argument.
        const auto valueOf = [&](const CliOptionRow& row, std::string_view attached,
                                 bool hasAttached, std::string_view& value) {
            // An attached value may be empty, as in "--note=", so hasAttached and not the value
            // decides; otherwise the next argument would be swallowed.
            if (hasAttached) {
                value = attached;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = FormattedText(Translated("option --%.*s needs a value"),
                                      static_cast<int>(row.longName.size()), row.longName.data());
                return false;
            }
            // Advancing `i` keeps the outer loop from reading the value again as an argument. The
            // value may begin with a dash, which is what makes "-o -" work.
            value = args[++i];
            return true;
        };

        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            // For "--level=Q" the sign is at 7, so five characters are taken: "level". Without a
            // sign, npos - 2 is still far beyond the end and substr stops there. Only the first
            // sign separates, so "--text=a=b" stores "a=b".
            const std::string_view name = arg.substr(2, equals - 2);
            const CliOptionRow* row = FindLong(name);
            if (row == nullptr) {
                error = std::string(Translated("unknown option")) + ": " + Quoted(arg);
                return CliAction::UsageError;
            }
            const bool hasAttached = equals != std::string_view::npos;
            std::string_view value;
            if (row->valueName.empty()) {
                if (hasAttached) {
                    error =
                        FormattedText(Translated("option --%.*s takes no value"),
                                      static_cast<int>(row->longName.size()), row->longName.data());
                    return CliAction::UsageError;
                }
            } else if (!valueOf(*row, hasAttached ? arg.substr(equals + 1) : std::string_view{},
                                hasAttached, value)) {
                return CliAction::UsageError;
            }
            // Flags pass through here too, with an empty value that SetFlag ignores. The name is
            // added to `given` only once the value has been accepted.
            if (!row->store(value, options, error)) {
                return CliAction::UsageError;
            }
            options.given.push_back(row->longName);
            continue;
        }

        // Short options, grouped: flags one after another, and the first
        // option that takes a value takes the rest of the argument.
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const CliOptionRow* row = FindShort(arg[at]);
            if (row == nullptr) {
                error = std::string(Translated("unknown option")) + ": " +
                        Quoted(std::string{'-', arg[at]});
                return CliAction::UsageError;
            }
            std::string_view value;
            const bool takesValue = !row->valueName.empty();
            // Whatever follows the letter is its value: in "-qs4", q is a flag and s takes "4". If
            // nothing follows, as in "-s 4", the next argument is used.
            if (takesValue && !valueOf(*row, arg.substr(at + 1), at + 1 < arg.size(), value)) {
                return CliAction::UsageError;
            }
            if (!row->store(value, options, error)) {
                return CliAction::UsageError;
            }
            options.given.push_back(row->longName);
            // The rest of the argument was the value, so its characters must not be read as
            // further options.
            if (takesValue) {
                break;
            }
        }
    }

    // Help and version are answered before the combination check, so they work without an input
    // file. Help wins when both are given. An unknown option or a bad value still ends the parsing
    // earlier.
    if (options.help) {
        return CliAction::ShowHelp;
    }
    if (options.showVersion) {
        return CliAction::ShowVersion;
    }
    if (!CheckCombination(options, error)) {
        return CliAction::UsageError;
    }
    // `restore` is read only after CheckCombination, which also sets it for --info.
    return options.restore ? CliAction::Restore : CliAction::Generate;
}
