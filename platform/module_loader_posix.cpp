#include "module_loader.h"

#include <dlfcn.h>
#include <errno.h>
#include <libintl.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>

#include "translated_text.h"

namespace {

// The installed module folder relative to the installed program's folder
// (e.g. "../lib/vantrel/" beside "bin/"), so that an installed tree can be
// moved or packaged under another prefix and still finds its modules.
#ifdef VANTREL_MODULE_DIR_FROM_PROGRAM
constexpr const char* installedModuleFolder = VANTREL_MODULE_DIR_FROM_PROGRAM "/";
#else
constexpr const char* installedModuleFolder = "../lib/vantrel/";
#endif

}  // namespace

std::string ModuleFileName(const std::string& libraryName) {
    if (libraryName.empty() || libraryName.find('/') != std::string::npos) {
        return {};
    }
    std::string name;
    for (char c : libraryName) {
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string dll = ".dll";
    if (name.size() > dll.size() && name.compare(name.size() - dll.size(), dll.size(), dll) == 0) {
        name.resize(name.size() - dll.size());
    }
    return name + ".so";
}

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    const std::string program(path, static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

LoadedModule& LoadedModule::operator=(LoadedModule&& other) noexcept {
    if (this != &other) {
        Release();
        handle = other.handle;
        other.handle = nullptr;
    }
    return *this;
}

bool LoadedModule::Load(const std::string& libraryName) {
    Release();
    failure.clear();
    outOfMemory = false;
    outOfDescriptors = false;
    fileFound = false;
    const std::string file = ModuleFileName(libraryName);
    moduleFile = file.empty() ? libraryName : file;
    if (file.empty()) {
        return false;
    }
    // The failure reported is that of a file that is there, when one is: the
    // reason it could not be loaded matters more than a folder without it.
    std::string firstFound;
    bool lackedMemory = false;
    bool lackedDescriptors = false;
    const std::string programFolder = ProgramFolder();
    for (const std::string& folder : {programFolder, programFolder + installedModuleFolder}) {
        // Both folders are absolute, so dlopen never searches on its own.
        if (!folder.empty() && folder[0] == '/') {
            if (LoadFile(folder + file)) {
                return true;
            }
            lackedMemory = lackedMemory || outOfMemory;
            lackedDescriptors = lackedDescriptors || outOfDescriptors;
            if (firstFound.empty() && access((folder + file).c_str(), F_OK) == 0) {
                firstFound = failure;
            }
        }
    }
    fileFound = !firstFound.empty();
    if (fileFound) {
        failure = firstFound;
    }
    outOfMemory = lackedMemory;
    outOfDescriptors = lackedDescriptors;
    return false;
}

bool LoadedModule::LoadFile(const std::string& path) {
    Release();
    moduleFile = path.substr(path.rfind('/') + 1);
    errno = 0;
    // A released module stays mapped (RTLD_NODELETE) and is found again by
    // the next load: a module with its C++ runtime linked in sets that
    // runtime up once per process, instead of losing the memory it keeps for
    // exceptions at every load, and later loads cost nothing.
    // RTLD_LAZY binds calls into a library when they are first made, and only in
    // libraries built for that: the modules are linked with every symbol defined
    // (--no-undefined) and, in a packaged build, bound at load (-z now), as are
    // most of Debian's libraries; the C++ runtime is not, and binding its thousand
    // calls at load was a tenth of the instructions of restoring the tool's BMP.
    handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (handle != nullptr) {
        failure.clear();
        outOfMemory = false;
        outOfDescriptors = false;
        return true;
    }
    // The loader's text names the file and the reason; a mapping refused for
    // want of memory leaves ENOMEM, and a missing file ENOENT.
    const int error = errno;
    const char* text = dlerror();
    failure = text != nullptr ? text : path;
    fileFound = access(path.c_str(), F_OK) == 0;
    // The loader says "failed to map segment" when the address space is full,
    // in the user's language once the locale is set.
    const auto says = [&](const char* english) {
        return failure.find(english) != std::string::npos ||
               failure.find(dgettext("libc", english)) != std::string::npos;
    };
    outOfMemory = error == ENOMEM || says("Cannot allocate memory") ||
                  failure.find(std::strerror(ENOMEM)) != std::string::npos ||
                  says("failed to map segment from shared object");
    outOfDescriptors = error == EMFILE || error == ENFILE || says("Too many open files") ||
                       failure.find(std::strerror(EMFILE)) != std::string::npos;
    return false;
}

void* LoadedModule::FindFunction(const char* name) const {
    if (handle == nullptr || name == nullptr) {
        return nullptr;
    }
    dlerror();
    void* const address = dlsym(handle, name);
    if (address == nullptr) {
        // A file of the module's name that is not the module the program was built for.
        const char* text = dlerror();
        failure = text != nullptr ? text : moduleFile + ": " + name;
    }
    return address;
}

FailureCause LoadedModule::Unavailable(const char* role) const {
    FailureCause cause;
    if (handle == nullptr && outOfMemory) {
        cause.Record(moduleFile, ENOMEM);  // there, but no room to map it
    } else if (handle == nullptr && outOfDescriptors) {
        cause.Record(moduleFile, EMFILE);
    } else {
        // A module that is nowhere is said to be missing; the loader's text would name only
        // the last folder it was looked for in.
        const std::string reason =
            handle == nullptr && !fileFound ? std::string(std::strerror(ENOENT)) : failure;
        const std::string text =
            reason.empty() ? FormattedText(Translated("the %s %s cannot be loaded"),
                                           Translated(role), moduleFile.c_str())
                           : FormattedText(Translated("the %s %s cannot be loaded: %s"),
                                           Translated(role), moduleFile.c_str(), reason.c_str());
        cause.RecordText({}, text.c_str());
    }
    return cause;
}

void LoadedModule::Release() {
    if (handle != nullptr) {
        dlclose(handle);
        handle = nullptr;
    }
}
