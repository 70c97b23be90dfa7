// vantrel-cli --restore and --info, and what --verify tells: the tool's side of the command
// core's restore and verify entries.
#pragma once

#include "command_result.h"
#include "restore_command.h"

// Restores as RestoreFiles does and tells what it did: "復元しました: NAME (N byte)" on
// standard output for each file written (none with `quiet` or `json`), and each of the run's
// messages on standard error as "vantrel-cli: LINE". With `request.info`, what the images hold
// goes to standard output instead; with `json`, one JSON object (restore_report.h) is the only
// output there, and failures still go to standard error. Returns the exit status: 0 when every
// image was restored, else that of the first failure.
int RunRestore(const RestoreRequest& request, bool json, bool quiet);

// Tells a failed --verify on standard error, its one line as the result's cause says it, and
// returns the exit status (0 when the symbols read back right).
int ReportVerification(const CommandResult& result);
