// vantrel-cli --restore: from images of symbols back to the files they hold.
#pragma once

#include <string>
#include <vector>

#include "command_result.h"

struct RestoreRequest {
    std::vector<std::string> images;  // "-" reads the image from standard input
    std::string outputPath;           // empty: named as below; "-": standard output
    bool force = false;               // replace an existing output file
    bool raw = false;                 // write the symbol's bytes, never unpack an archive
    bool ignoreParity = false;        // join a set whose parity disagrees with its bytes
    bool info = false;                // --info: report what the images hold, write nothing
    bool json = false;                // --json: the report as one JSON object on standard output
    bool quiet = false;               // -q: no line for a file restored (failures still told)
};

// Exit statuses of a restore beyond 0 (restored), 1 (an image that cannot be
// read or decoded), 3 (the output cannot be written), 64 (usage) and 69 (the
// restore module cannot be loaded); sysexits.h where one fits.
inline constexpr int exitDamagedPayload = 65;  // EX_DATAERR: archive damaged, not one file
inline constexpr int exitNoSymbol = 66;        // EX_NOINPUT: no symbol found in the image
inline constexpr int exitOutputExists = 73;    // EX_CANTCREAT: the output exists, no --force

// Restores each image in turn and reports on each: a line "復元しました: NAME
// (N byte)" on standard output, or "vantrel-cli: PATH: cause" on standard
// error, when nothing is written for it. The output is named, unless
// outputPath says otherwise, after the archive member's stored name reduced to
// a plain name, else after the image's name without its "_QRCODE.ext" ending,
// and goes into the image's folder (the current one for standard input).
// Returns 0 when every image was restored, else the status of the first failure.
// With `info`, nothing is written: what each image holds and what would be
// restored is printed instead (the status is the one the restore would have,
// save for writing); with `json`, one JSON object (restore_report.h) is the
// only output on standard output, and failures still go to standard error.
int RunRestore(const RestoreRequest& request);

// Tells a failed --verify on standard error, its one line as the result's cause says it, and
// returns the exit status (0 when the symbols read back right).
int ReportVerification(const CommandResult& result);
