// Loading modules by library name: the name mapping, the archiver module
// with its one visible function, and the failures the generate command
// reports as an unavailable archiver.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "file_test_support.h"
#include "module_loader.h"

namespace {

TEST(ArchiverModuleLoader, MapsLibraryNamesToModuleFiles) {
    const struct {
        std::string library;
        std::string file;
    } cases[] = {
        {"unlha32.dll", "unlha32.so"}, {"Unlha32.DLL", "unlha32.so"},
        {"archiver", "archiver.so"},   {"", ""},
        {"../unlha32.dll", ""},        {"/usr/lib/x.dll", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ModuleFileName(c.library), c.file) << c.library;
    }
}

TEST(ArchiverModuleLoader, FindsTheArchiverBesideTheProgramWithOnlyUnlhaVisible) {
    platform::LoadedModule module;
    ASSERT_TRUE(module.Load("unlha32.dll"));
    EXPECT_TRUE(module.loaded());
    EXPECT_NE(module.FindFunction("Unlha"), nullptr);
    EXPECT_EQ(module.FindFunction("NoSuchFunction"), nullptr);
    EXPECT_EQ(module.FindFunction("_ZN3lzh12WriteArchiveERKNSt7__cxx1112basic_stringIcSt11char_"
                                  "traitsIcESaIcEEES7_"),
              nullptr);
    module.Release();
    EXPECT_FALSE(module.loaded());
    EXPECT_EQ(module.FindFunction("Unlha"), nullptr);
    module.Release();  // a second release does nothing
}

TEST(ArchiverModuleLoader, MissingModuleAndMissingFunction) {
    platform::LoadedModule module;
    EXPECT_FALSE(module.Load("no_such_module.dll"));
    EXPECT_FALSE(module.loaded());
    EXPECT_FALSE(module.Load("../bin/unlha32.dll"));

    ASSERT_TRUE(module.Load("no_unlha_module.dll"));
    EXPECT_EQ(module.FindFunction("Unlha"), nullptr);
    EXPECT_NE(module.FindFunction("NotTheArchiver"), nullptr);
}

// Kilobytes of address space the process holds now (VmSize).
long AddressSpaceKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string field;
    long value = -1;
    while (status >> field) {
        if (field == "VmSize:") {
            status >> value;
            break;
        }
    }
    return value;
}

// A module that is there but cannot be mapped for want of address space is
// said to be so, not taken for a missing module.
TEST(ArchiverModuleLoader, AModuleThatCannotBeMappedForWantOfMemoryIsSaidToBeSo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves the address space itself";
#endif
    // A copy under a new name, which no earlier test can have left mapped.
    TempFolder folder;
    const std::string copy = folder / "unmapped_copy.so";
    WriteBytes(copy, ReadBytes(platform::ProgramFolder() + "unlha32.so"));
    ASSERT_FALSE(ReadBytes(copy).empty());
    const long used = AddressSpaceKilobytes();
    ASSERT_GT(used, 0);
    const pid_t child = fork();
    if (child == 0) {
        // Room for little more than what is mapped already.
        const rlim_t limit = static_cast<rlim_t>(used + 64) * 1024;
        const rlimit addressSpace{limit, limit};
        setrlimit(RLIMIT_AS, &addressSpace);
        platform::LoadedModule module;
        const bool loaded = module.LoadFile(copy);
        _exit(loaded ? 1 : module.outOfMemory() ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it loaded after all; 2: not said to be memory";

    platform::LoadedModule missing;
    EXPECT_FALSE(missing.Load("no_such_module.dll"));
    EXPECT_FALSE(missing.outOfMemory());
}

}  // namespace
