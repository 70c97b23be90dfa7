// What every entry of the command core returns: the status the front end
// shows or exits with, and why it came about. No layer passes a cause any
// other way (not through errno, not as a bare bool).
#pragma once

#include <utility>

#include "exit_status.h"
#include "failure_cause.h"
#include "generate_settings.h"

struct CommandResult {
    ExitStatus status = ExitStatus::Ok;
    // Why a status other than Ok came about: the path and the system's
    // reason, or a reason in the program's own words. Unknown only where the
    // status says it all (CapacityExceeded).
    FailureCause cause;

    bool Ok() const { return status == ExitStatus::Ok; }
};

inline CommandResult Succeeded() {
    return {};
}

inline CommandResult Failed(ExitStatus status, FailureCause cause = {}) {
    return {status, std::move(cause)};
}

// The exit status of a generate command's result: the same number.
constexpr ExitStatus ExitStatusOf(GenerateStatus status) {
    return static_cast<ExitStatus>(ExitCode(status));
}

// The generate command's result for the closing message of a status: the first five are the
// same number; any other reads as Ok, as ClosingMessage reads unknown values.
constexpr GenerateStatus ClosingStatusOf(ExitStatus status) {
    return ExitCode(status) <= ExitCode(GenerateStatus::ArchiverUnavailable)
               ? static_cast<GenerateStatus>(ExitCode(status))
               : GenerateStatus::Ok;
}
