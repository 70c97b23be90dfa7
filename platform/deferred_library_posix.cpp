#include "deferred_library.h"

#include <dlfcn.h>
#include <libintl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<const char*> lastFailure{""};

}  // namespace

const char* DeferredLibraryFailure() noexcept {
    return lastFailure.load();
}

void DeferredLibrary::LoadOnce() noexcept {
    std::call_once(loaded_, [this] {
        handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (handle_ != nullptr) {
            return;
        }
        const char* const failure = dlerror();
        std::snprintf(reason_, sizeof reason_, "%s",
                      failure != nullptr ? failure : std::strerror(ELIBACC));
        // The loader says "failed to map segment" or "Cannot allocate memory" when the address
        // space is full; in the user's language once the locale is set.
        const auto says = [this](const char* text) {
            return std::strstr(reason_, text) != nullptr ||
                   std::strstr(reason_, dgettext("libc", text)) != nullptr;
        };
        lackedMemory_ = says("failed to map segment from shared object") ||
                        says("Cannot allocate memory") ||
                        std::strstr(reason_, std::strerror(ENOMEM)) != nullptr;
        lastFailure.store(reason_);
    });
}

bool DeferredLibrary::Load(FailureCause& cause) noexcept {
    LoadOnce();
    if (handle_ == nullptr) {
        // dlerror's text names the library (its soname or path) where the loader knows it;
        // otherwise say it. A full address space is named as the shortage of memory it is.
        const bool named = std::strstr(reason_, soname_) != nullptr;
        const char* const memory = std::strerror(ENOMEM);
        const bool addMemory = lackedMemory_ && std::strstr(reason_, memory) == nullptr;
        char text[sizeof reason_ + 192];
        std::snprintf(text, sizeof text, "%s%s%s%s%s%s", named ? "" : soname_, named ? "" : ": ",
                      reason_, addMemory ? " (" : "", addMemory ? memory : "",
                      addMemory ? ")" : "");
        cause.RecordText({}, text);
        return false;
    }
    return true;
}

void* DeferredLibrary::Symbol(const char* name) noexcept {
    LoadOnce();
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

void* DeferredLibrary::RequiredSymbol(const char* name) noexcept {
    void* const function = Symbol(name);
    if (function == nullptr) {
        char message[sizeof reason_ + 128];
        const int length =
            handle_ == nullptr
                ? std::snprintf(message, sizeof message, "vantrel-cli: %s\n", reason_)
                : std::snprintf(message, sizeof message, "vantrel-cli: %s lacks %s\n", soname_,
                                name);
        [[maybe_unused]] const ssize_t ignored =
            write(STDERR_FILENO, message, static_cast<std::size_t>(length));
        std::abort();
    }
    return function;
}

bool DeferredLibrary::lackedMemory() noexcept {
    LoadOnce();
    return lackedMemory_;
}

DeferredLibrary& DeferredZlib() noexcept {
    // zlib's soname on every system whose zlib.h has the interface the program calls.
    static DeferredLibrary library("libz.so.1");
    return library;
}

DeferredLibrary& DeferredIsal() noexcept {
    // ISA-L's soname for the interface of its erasure_code.h.
    static DeferredLibrary library("libisal.so.2");
    return library;
}
