// vantrel-cli --split: the input in one symbol when it fits, else in a structured-append set of
// up to 16, with a printable sheet when --sheet asks for one.
#pragma once

#include "cli_options.h"

// Runs the request through the command core and reports as the tool does: the closing message,
// then each file written, on standard output; a failure's message and its cause or hint on
// standard error. Returns the exit status.
int GenerateSplit(const CliOptions& options);
