// What every entry of the command core returns: the status the front end
// shows or exits with, and why it came about. No layer passes a cause any
// other way (not through errno, not as a bare bool).
#pragma once

#include <utility>

#include "exit_status.h"
#include "failure_cause.h"

struct CommandResult {
    ExitStatus status = ExitStatus::Ok;
    // Why a status other than Ok came about: the path and the system's
    // reason, or a reason in the program's own words. Unknown only where the
    // status says it all (CapacityExceeded).
    FailureCause cause;

    bool ok() const { return status == ExitStatus::Ok; }
};

inline CommandResult Succeeded() {
    return {};
}

inline CommandResult Failed(ExitStatus status, FailureCause cause = {}) {
    return {status, std::move(cause)};
}
