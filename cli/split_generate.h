// vantrel-cli --split: the input in one symbol when it fits, else in a structured-append set of
// up to 16, with a printable sheet when --sheet asks for one.
#pragma once

#include <optional>

#include "cli_options.h"
#include "file_identity.h"

// Runs the request and reports as the tool does: the closing message, then each file written,
// on standard output; a failure's message and its cause or hint on standard error. Returns the
// exit status. No file written may be `input`, the file the bytes come from (the standard
// input's, for a stream copied to a file first).
int GenerateSplit(const CliOptions& options, const std::optional<FileIdentity>& input);
