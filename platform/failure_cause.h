// Why a file operation failed, kept for the user: the path it was about and
// the system's reason (errno), or a reason in words where no errno names it.
#pragma once

#include <string>

struct FailureCause {
    std::string path;  // the file or folder of the failing call; may be empty
    int error = 0;     // errno of the failing call, 0 when `text` gives the reason
    std::string text;  // the reason in words, used when `error` is 0

    bool Known() const { return error != 0 || !text.empty(); }

    // Keeps the first cause: the call that failed first is the one to report,
    // not the clean-up calls that follow it. Never throws.
    void Record(const std::string& failedPath, int failedError) noexcept;
    void RecordText(const std::string& failedPath, const char* reason) noexcept;

    // "PATH: reason" (the reason alone without a path), the reason from
    // strerror when `error` is set; empty when nothing is known.
    std::string Describe() const;

    // The reason alone, without the path.
    std::string Reason() const;
};
