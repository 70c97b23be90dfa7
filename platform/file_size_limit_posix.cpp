/*
 * Caps file size through the process-wide soft limit and puts the earlier limit back on
 * destruction, if it was changed.
 */
#include "file_size_limit.h"

#include <signal.h>

void IgnoreFileSizeSignal() {
    signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::FileSizeLimit(std::uint64_t maxBytes) {
    IgnoreFileSizeSignal();
    if (getrlimit(RLIMIT_FSIZE, &previous) != 0) {
        return;
    }
    const auto wanted = static_cast<rlim_t>(maxBytes);
    if (previous.rlim_cur != RLIM_INFINITY && previous.rlim_cur <= wanted) {
        return;
    }
    rlimit lowered = previous;
    // The hard limit stays as it was, so the destructor may raise the soft one again without
    // privileges.
    lowered.rlim_cur = wanted;
    changed = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    if (changed) {
        setrlimit(RLIMIT_FSIZE, &previous);
    }
}
