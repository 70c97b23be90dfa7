// Loading a run-time module (a shared library) by its library name, looking
// up a function in it, and releasing it.
//
// A library name such as "unlha32.dll" maps to the module file "unlha32.so":
// the name is lower-cased, a trailing ".dll" dropped and ".so" appended. The
// file is looked for next to the running program (the folder of
// /proc/self/exe) first, then in the installed module folder relative to it
// (../lib/x86_64-linux-gnu/vantrel when installed under bin/); never on the loader's search
// path, so the environment cannot substitute another file.
// Releasing a module ends this object's use of it; the file stays mapped
// until the process ends, so that loading it again is free.
//
// Every run-time module is loaded through LoadedModule, its functions found
// with Find<decltype(TheFunction)>("TheFunction"), and a module that cannot
// be used reported with Unavailable(): one cause, in the same words for each
// module, carrying the loader's reason.
#pragma once

#include <string>

#include "failure_cause.h"
#include "function_address.h"

// A run-time module as the program names it: the library name the loader
// maps to its file, and what the module is in a message ("restore module":
// "the restore module vantrel_restore.so cannot be loaded"), marked for
// translation. Each module's public header defines its one ModuleName.
struct ModuleName {
    const char* library;
    const char* role;
};

// The module file name for a library name; empty when the name is not a
// plain file name (empty, or containing '/').
std::string ModuleFileName(const std::string& libraryName);

// The folder of the running program, ending in '/'; empty if unknown.
std::string ProgramFolder();

class LoadedModule {
  public:
    LoadedModule() = default;
    ~LoadedModule() { Release(); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    LoadedModule(LoadedModule&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    LoadedModule& operator=(LoadedModule&& other) noexcept;

    // Loads the module for `libraryName` (releasing any module held before).
    // Returns false when no loadable file is found.
    bool Load(const std::string& libraryName);
    bool Load(const ModuleName& name) { return Load(name.library); }

    // Loads the module file at `path` exactly.
    bool LoadFile(const std::string& path);

    // The function `name` of the module as the type `Function` (its
    // declaration's, decltype(TheFunction)), or null when the module has none
    // or nothing is loaded; the loader's reason is then kept for Unavailable().
    template <typename Function>
    Function* Find(const char* name) const {
        return FunctionAt<Function>(FindFunction(name));
    }

    // Releases the module; does nothing when none is held.
    void Release();

    bool Loaded() const { return handle != nullptr; }

    // Why the module loaded last (or a function looked up in it) cannot be
    // used: a shortage of memory or of file descriptors as ENOMEM or EMFILE
    // naming the module's file, else "the ROLE FILE cannot be loaded" with the
    // loader's reason after it. `role` is the module's ModuleName::role.
    FailureCause Unavailable(const char* role) const;
    FailureCause Unavailable(const ModuleName& name) const { return Unavailable(name.role); }

    // Why the last Load or LoadFile failed, as the dynamic loader said it
    // (of the last file tried); empty when none failed.
    const std::string& Failure() const { return failure; }

    // The last Load failed for want of memory, not for want of the file.
    bool OutOfMemory() const { return outOfMemory; }

  private:
    void* FindFunction(const char* name) const;

    void* handle = nullptr;
    std::string moduleFile;       // the module file of the last Load
    mutable std::string failure;  // the loader's reason, of a load or a lookup
    bool outOfMemory = false;
    bool outOfDescriptors = false;  // the last Load lacked file descriptors
    bool fileFound = false;         // a file of the module's name was there
};
