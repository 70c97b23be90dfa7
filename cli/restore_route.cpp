/*
 * Runs the restore and turns its report into output and an exit status. The run's messages go to
 * standard error first, in every mode; standard output then gets the JSON, the --info text or the
 * lines for written files, in that order of precedence.
 */
#include "restore_route.h"

#include <cstdio>

#include "restore_report.h"
#include "translated_text.h"

int RunRestore(const RestoreRequest& request, bool json, bool quiet) {
    RestoreReport report;
    const CommandResult result = RestoreFiles(request, report);
    report.json = json;
    for (const std::string& line : report.messages) {
        std::fprintf(stderr, "vantrel-cli: %s\n", line.c_str());
    }
    if (json) {
        std::fputs(RestoreReportJson(report).c_str(), stdout);
    } else if (request.info) {
        std::fputs(RestoreReportText(report).c_str(), stdout);
    } else if (!quiet && request.outputPath != "-") {
        // Skipped for "-", where standard output is the restored file's own destination and a line
        // would mix into its bytes.
        for (const RestoreReport::File& file : report.files) {
            if (file.written) {
                std::printf(TranslatedPlural("Restored: %s (%zu byte)\n",
                                             "Restored: %s (%zu bytes)\n", file.size),
                            file.path.c_str(), static_cast<std::size_t>(file.size));
            }
        }
    }
    return ExitCode(result.status);
}

int ReportVerification(const CommandResult& result) {
    if (!result.Ok()) {
        std::fprintf(stderr, "%s\n", result.cause.Describe().c_str());
    }
    return ExitCode(result.status);
}
