// Restoring from the desktop: `vantrel --restore IMAGES...`, which the desktop
// entries run for images opened with the program (or chosen then, when none
// is given). The restore is vantrel-cli's, run beside this program; one
// message box then says which file was written where, or why none was.
#pragma once

#include <string>
#include <vector>

#include "child_program.h"

class DialogServices;

// The message box's text for a finished run of `vantrel-cli -d`: a first
// line in the dialog's language for its exit status, then what the tool
// said (its own name taken from the start of its lines).
std::string RestoreReportText(const ProgramRun& run);

// Asks for images when `images` is empty (one or more; nothing is done if
// the chooser is cancelled), runs the restore with `tool` (empty: the vantrel-cli beside
// this program) and shows its box. When a restored file's name is taken the
// box asks whether to replace it (no by default), and a yes restores again
// with --force. Returns the tool's exit status (69 when it could not be
// started, 73 when the user kept the file).
int RunDesktopRestore(DialogServices& services, std::vector<std::string> images,
                      const std::string& tool = {});
