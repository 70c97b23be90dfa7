/*
 * Stores the first failure reported, as an errno or as words, and turns it into a message; known()
 * guards both recording methods, so later calls change nothing.
 */
#include "failure_cause.h"

#include <cerrno>
#include <cstring>
#include <new>

void FailureCause::Record(const std::string& failedPath, int failedError) noexcept {
    if (known()) {
        return;
    }
    error = failedError;
    try {
        path = failedPath;
    } catch (const std::bad_alloc&) {
        path.clear();  // the reason alone still helps
    }
}

void FailureCause::RecordText(const std::string& failedPath, const char* reason) noexcept {
    if (known()) {
        return;
    }
    try {
        text = reason;
        path = failedPath;
    } catch (const std::bad_alloc&) {
        // A nonzero `error` keeps the cause known although its words are lost, and Reason then
        // ignores `text`.
        error = ENOMEM;
        text.clear();
        path.clear();
    }
}

std::string FailureCause::Describe() const {
    if (!known()) {
        return {};
    }
    return path.empty() ? Reason() : path + ": " + Reason();
}

std::string FailureCause::Reason() const {
    return error != 0 ? std::string(std::strerror(error)) : text;
}
