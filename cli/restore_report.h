// What a restore run found and wrote (RestoreReport), told for scripts (--json) and for --info.
#pragma once

#include <string>

#include "restore_command.h"

// The report as one JSON object on one line, with its newline.
std::string RestoreReportJson(const RestoreReport& report);

// What --info prints on standard output: per image its symbols, per file
// its kind, size, time and name.
std::string RestoreReportText(const RestoreReport& report);
