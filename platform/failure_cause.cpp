#include "failure_cause.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "translated_text.h"

void FailureCause::Record(const std::string& failedPath, int failedError) noexcept {
    if (Known()) {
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
    if (Known()) {
        return;
    }
    try {
        text = reason;
        path = failedPath;
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
        text.clear();
        path.clear();
    }
}

std::string FailureCause::Describe() const {
    if (!Known()) {
        return {};
    }
    return path.empty() ? Reason() : path + ": " + Reason();
}

std::string FailureCause::Reason() const {
    // A reason in words is the program's own message, shown in the user's
    // language; one the catalog does not hold (the loader's, a library's)
    // stays as it is.
    return error != 0 ? std::string(std::strerror(error)) : std::string(Translated(text.c_str()));
}
