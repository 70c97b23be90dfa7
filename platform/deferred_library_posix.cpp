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
    std::call_once(loaded, [this] {
        handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            return;
        }
        const char* const failure = dlerror();
        std::snprintf(reason, sizeof reason, "%s",
                      failure != nullptr ? failure : std::strerror(ELIBACC));
        // The loader says "failed to map segment" or "Cannot allocate memory" when the address
        // space is full; in the user's language once the locale is set.
        const auto says = [this](const char* text) {
            return std::strstr(reason, text) != nullptr ||
                   std::strstr(reason, dgettext("libc", text)) != nullptr;
        };
        lackedMemory = says("failed to map segment from shared object") ||
                       says("Cannot allocate memory") ||
                       std::strstr(reason, std::strerror(ENOMEM)) != nullptr;
        lastFailure.store(reason);
    });
}

bool DeferredLibrary::Load(FailureCause& cause) noexcept {
    LoadOnce();
    if (handle == nullptr) {
        // dlerror's text names the library (its soname or path) where the loader knows it;
        // otherwise say it. A full address space is named as the shortage of memory it is.
        const bool named = std::strstr(reason, soname) != nullptr;
        const char* const memory = std::strerror(ENOMEM);
        const bool addMemory = lackedMemory && std::strstr(reason, memory) == nullptr;
        char text[sizeof reason + 192];
        std::snprintf(text, sizeof text, "%s%s%s%s%s%s", named ? "" : soname, named ? "" : ": ",
                      reason, addMemory ? " (" : "", addMemory ? memory : "", addMemory ? ")" : "");
        cause.RecordText({}, text);
        return false;
    }
    return true;
}

void* DeferredLibrary::Symbol(const char* name) noexcept {
    LoadOnce();
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void* DeferredLibrary::RequiredSymbol(const char* name) noexcept {
    void* const function = Symbol(name);
    if (function == nullptr) {
        char message[sizeof reason + 128];
        const int length = handle == nullptr
                               ? std::snprintf(message, sizeof message, "vantrel-cli: %s\n", reason)
                               : std::snprintf(message, sizeof message,
                                               "vantrel-cli: %s lacks %s\n", soname, name);
        [[maybe_unused]] const ssize_t ignored =
            write(STDERR_FILENO, message, static_cast<std::size_t>(length));
        std::abort();
    }
    return function;
}

bool DeferredLibrary::LackedMemory() noexcept {
    LoadOnce();
    return lackedMemory;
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
