// The command line of vantrel-cli, parsed without touching any file.
#pragma once

#include <span>
#include <string>
#include <string_view>

struct CliOptions {
    std::string inputPath;
    std::string outputPath;   // empty: the input path followed by "_QRCODE.bmp"
    int level = 0;            // ErrorCorrectionLevel, L
    int version = 1;          // the smallest version to use, 1 to 40
    int moduleSize = 2;       // pixels per module, 1 to 20
    int maskPattern = -1;     // -1: chosen by penalty score, else 0 to 7
    bool verify = false;      // read the written file back and compare
    bool lhaPacking = false;  // pack the input into an LZH archive first
};

enum class CliAction { Generate, ShowHelp, ShowVersion, UsageError };

// Parses the arguments after the program name. On UsageError `error` says
// what is wrong. Options may come before or after the input; "--" ends them.
CliAction ParseCliOptions(std::span<const std::string_view> args, CliOptions& options,
                          std::string& error);

// The output path used when no -o is given.
std::string DefaultOutputPath(const std::string& inputPath);

// The one-line synopsis printed with a usage error, and the full help text.
extern const char* const cliUsageText;
extern const char* const cliHelpText;
