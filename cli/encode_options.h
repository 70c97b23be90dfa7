// The command core's request for an encoding run of vantrel-cli, mapped from its options, and
// the lines that tell why a run failed.
#pragma once

#include <string>

#include "cli_options.h"
#include "encode_command.h"

// The request of one symbol (or, with --split, a set) of the options' input, written to
// `outputPath`.
EncodeRequest EncodeRequestFor(const CliOptions& options, const std::string& outputPath);

// The second lines of a failure whose cause is known, on standard error: "vantrel-cli: PATH:
// reason" and `remedy`, then the loader's reason for a library that could not be loaded, and
// for words given where a file is expected, how to encode them.
void PrintCauseLines(const CliOptions& options, const FailureCause& cause,
                     const EncodeReport& report, const std::string& remedy = {});

// With a streamed input to be packed that went past what --lha takes: the line that says so.
void PrintCopyTooLarge(const EncodeReport& report);
