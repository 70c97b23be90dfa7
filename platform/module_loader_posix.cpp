#include "module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <climits>

namespace platform {
namespace {

// The installed module folder relative to the installed program's folder
// (e.g. "../lib/vantrel/" beside "bin/"), so that an installed tree can be
// moved or packaged under another prefix and still finds its modules.
#ifdef VANTREL_MODULE_DIR_FROM_PROGRAM
constexpr const char* kInstalledModuleFolder = VANTREL_MODULE_DIR_FROM_PROGRAM "/";
#else
constexpr const char* kInstalledModuleFolder = "../lib/vantrel/";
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
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

bool LoadedModule::Load(const std::string& libraryName) {
    Release();
    const std::string file = ModuleFileName(libraryName);
    if (file.empty()) {
        return false;
    }
    const std::string programFolder = ProgramFolder();
    for (const std::string& folder : {programFolder, programFolder + kInstalledModuleFolder}) {
        // Both folders are absolute, so dlopen never searches on its own.
        if (!folder.empty() && folder[0] == '/' && LoadFile(folder + file)) {
            return true;
        }
    }
    return false;
}

bool LoadedModule::LoadFile(const std::string& path) {
    Release();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
}

void* LoadedModule::FindFunction(const char* name) const {
    if (handle_ == nullptr || name == nullptr) {
        return nullptr;
    }
    return dlsym(handle_, name);
}

void LoadedModule::Release() {
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

}  // namespace platform
