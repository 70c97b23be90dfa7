// The command line of vantrel-cli, parsed without touching any file.
//
// Every option is one row of a table (cli_options.cpp): its short and long
// name, the name of its value if it takes one, its line in the help text and
// the function that stores it. Short options take their value attached or as
// the next argument (-lM, -l M) and may be grouped (-hV); long options take
// it after '=' or as the next argument (--level=M, --level M). Options may
// come before or after the operands; "--" ends them, and "-" alone is an
// operand: standard input.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image_type.h"
#include "sheet_layout.h"

struct CliOptions {
    std::vector<std::string> operands;  // the arguments that are not options, in order
    std::string inputPath;   // the one operand of a generate request; "-": standard input
    std::string outputPath;  // as given to -o ("-": standard output); empty when not given
    bool typeGiven = false;  // -t was given; otherwise the type follows the -o extension
    ImageType type = ImageType::Bmp;
    int level = 0;              // ErrorCorrectionLevel, L
    int version = 1;            // the smallest version to use, 1 to 40
    int moduleSize = 2;         // pixels per module, 1 to 20
    int margin = 4;             // the quiet zone in modules, 0 to 40
    int dpi = 0;                // pixels per inch stored in the image; 0: none given
    int maskPattern = -1;       // -1: chosen by penalty score, else 0 to 7
    bool verify = false;        // read the written file back and compare
    bool lhaPacking = false;    // pack the input into an LZH archive first
    std::string memberName;     // --name: the archive member for standard input
    bool restore = false;       // -d: restore the files held by the symbols in the operands
    bool force = false;         // --force: a restore may replace an existing file
    bool raw = false;           // --raw: a restore writes the symbol's bytes as they are
    bool info = false;          // --info: report what the images hold, write nothing
    bool json = false;          // --json: one JSON object on standard output
    bool ignoreParity = false;  // --ignore-parity: join a set whose parity disagrees with its bytes
    bool split = false;         // --split: up to 16 symbols joined by structured append
    std::string sheetPath;      // --sheet: the printable sheet of the symbols; empty: none
    Paper paper = Paper::A4;    // --paper: the sheet's paper
    bool paperGiven = false;
    int recovery = -1;   // --recovery: recovery symbols 0 to 16; -1: the default
    int maxVersion = 0;  // --max-version: a set's largest version 1 to 40; 0: the default
    std::string note;    // --note: a line under the sheet's heading
    bool noteGiven = false;
    bool help = false;
    bool showVersion = false;
    bool quiet = false;      // -q: no success line (failures still on standard error)
    bool textGiven = false;  // --text: the bytes of `text` are the input
    std::string text;
    // Several operands of a generate request: each encoded on its own, into
    // its default name (in the folder -o names, when given).
    std::vector<std::string> inputs;
    // The long names of the options given, in order: for refusing those that
    // mean nothing in the chosen mode.
    std::vector<std::string_view> given;
};

enum class CliAction { Generate, Restore, ShowHelp, ShowVersion, UsageError };

// One option of the table. A row without a value name is a flag.
struct CliOptionRow {
    char shortName;              // '\0': the option has only its long name
    std::string_view longName;   // without the leading "--"
    std::string_view valueName;  // e.g. "FILE"; empty for a flag
    std::string_view help;       // its explanation in the help text
    // Stores the value (empty for a flag); false with `error` set when it is invalid.
    bool (*store)(std::string_view value, CliOptions& options, std::string& error);
};

std::span<const CliOptionRow> CliOptionTable();

// Parses the arguments after the program name. On UsageError `error` says
// what is wrong.
CliAction ParseCliOptions(std::span<const std::string_view> args, CliOptions& options,
                          std::string& error);

// The standard input and output are named "-" on the command line.
inline constexpr std::string_view standardStream = "-";

// Where the symbol goes: the -o path, else INPUT_QRCODE and the type's
// extension; "-" (standard output) for input from standard input and for the
// text types.
std::string OutputPathFor(const CliOptions& options);

// A member name for packed standard input is a plain file name: not empty,
// not "." or "..", without '/' or '"', at most 255 bytes.
bool IsPlainMemberName(std::string_view name);

// Where --split writes its set: the -o path, or the default name, with the
// type's extension added to a name without one (backup: backup-01.bmp ...).
std::string SetOutputPathFor(const CliOptions& options);

// Whether a file argument that does not exist looks like text meant for
// --text: it holds a blank or "://", or has neither '/' nor '.'.
bool LooksLikeText(std::string_view operand);

// The one-line synopsis printed with a usage error, and the full help text.
extern const char* const cliUsageText;
std::string CliHelpText();
