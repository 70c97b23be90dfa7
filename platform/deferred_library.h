// A shared library that vantrel-cli loads on first use instead of at start (libpng, zlib,
// ISA-L: most runs never call them). The program's link sends its calls of such a library to
// wrappers (ld's --wrap, VANTREL_DEFERRED_WRAPS) that look its functions up here. A library that
// cannot be loaded is a clear failure of the run that needs it, never a crash: the caller
// loads it first and reports the loader's reason.
#pragma once

#include <mutex>

#include "failure_cause.h"
#include "function_address.h"

class DeferredLibrary {
  public:
    // `soname` (e.g. "libz.so.1") must outlive the object: a string literal.
    explicit DeferredLibrary(const char* soname) noexcept : soname(soname) {}
    DeferredLibrary(const DeferredLibrary&) = delete;
    DeferredLibrary& operator=(const DeferredLibrary&) = delete;

    // Loads the library on the first call (of any thread); later calls give the same answer.
    // False when it cannot be loaded, with the loader's reason ("libz.so.1: cannot open shared
    // object file: No such file or directory") recorded in `cause`.
    bool Load(FailureCause& cause) noexcept;

    // Function `name` of the library, loading it first; null when the library cannot be
    // loaded or lacks the function.
    template <typename Function>
    Function* Find(const char* name) noexcept {
        return FunctionAt<Function>(Symbol(name));
    }

    // Function `name` for a wrapper whose caller has loaded the library (Load) and so reported
    // a failure to load already. A loaded library that lacks a function of its own interface
    // is not the one the program was built for: that stops the program with a message, as
    // going on would write a wrong check sum, share or image.
    template <typename Function>
    Function* Required(const char* name) noexcept {
        return FunctionAt<Function>(RequiredSymbol(name));
    }

    // Whether loading failed for want of memory (the address space full), which the caller
    // reports as ENOMEM rather than as a missing library.
    bool LackedMemory() noexcept;

  private:
    void LoadOnce() noexcept;
    void* Symbol(const char* name) noexcept;
    void* RequiredSymbol(const char* name) noexcept;

    const char* soname;
    std::once_flag loaded;
    void* handle = nullptr;
    bool lackedMemory = false;
    char reason[256] = {};  // the loader's message when loading failed
};

// The loader's reason for the last deferred library that could not be loaded ("libpng16.so.16:
// cannot open shared object file: ..."), empty when none failed: for a caller that learns of
// the failure only as ELIBACC (a PNG writer that could not be made).
const char* DeferredLibraryFailure() noexcept;

// The deferred libraries of the recovery symbols: zlib (their CRC-32) and ISA-L (their erasure
// code). Both must be loaded before the program's recovery code runs.
DeferredLibrary& DeferredZlib() noexcept;
DeferredLibrary& DeferredIsal() noexcept;
