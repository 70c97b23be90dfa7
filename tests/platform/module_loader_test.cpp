// Loading modules by library name: the name mapping, the archiver module
// with its one visible function, and the failures the generate command
// reports as an unavailable archiver.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "module_loader.h"

namespace {

// The archiver module's entry point, as unlha.h declares it.
using UnlhaFunction = int(void*, const char*, char*, unsigned long);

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
        EXPECT_EQ(ModuleFileName(c.library), c.file) << c.library;
    }
}

TEST(ArchiverModuleLoader, FindsTheArchiverBesideTheProgramWithOnlyUnlhaVisible) {
    LoadedModule module;
    ASSERT_TRUE(module.Load("unlha32.dll"));
    EXPECT_TRUE(module.Loaded());
    EXPECT_NE(module.Find<UnlhaFunction>("Unlha"), nullptr);
    EXPECT_EQ(module.Find<void()>("NoSuchFunction"), nullptr);
    EXPECT_EQ(module.Find<void()>("_ZN3lzh12WriteArchiveERKNSt7__cxx1112basic_stringIcSt11char_"
                                  "traitsIcESaIcEEES7_"),
              nullptr);
    module.Release();
    EXPECT_FALSE(module.Loaded());
    EXPECT_EQ(module.Find<UnlhaFunction>("Unlha"), nullptr);
    module.Release();  // a second release does nothing
}

TEST(ArchiverModuleLoader, MissingModuleAndMissingFunction) {
    LoadedModule module;
    EXPECT_FALSE(module.Load("no_such_module.dll"));
    EXPECT_FALSE(module.Loaded());
    EXPECT_FALSE(module.Load("../bin/unlha32.dll"));

    ASSERT_TRUE(module.Load("no_unlha_module.dll"));
    EXPECT_EQ(module.Find<UnlhaFunction>("Unlha"), nullptr);
    EXPECT_NE(module.Find<void()>("NotTheArchiver"), nullptr);
}

// Every module that cannot be used is reported in the same words, naming its file, with the
// loader's reason after them.
TEST(ArchiverModuleLoader, AnUnavailableModuleIsOneCauseWithTheLoadersReason) {
    TempFolder folder;
    WriteBytes(folder / "broken.so", std::vector<std::uint8_t>(16, 'x'));
    LoadedModule missing;
    EXPECT_FALSE(missing.Load("no_such_module.dll"));
    EXPECT_EQ(missing.Unavailable("test module").Describe(),
              std::string("the test module no_such_module.so cannot be loaded: ") +
                  std::strerror(ENOENT));

    LoadedModule broken;
    EXPECT_FALSE(broken.LoadFile(folder / "broken.so"));
    const std::string brokenCause = broken.Unavailable("test module").Describe();
    EXPECT_EQ(brokenCause.rfind(
                  "the test module broken.so cannot be loaded: " + folder.path + "/broken.so: ", 0),
              0u)
        << brokenCause;

    // A module without the function asked for is not the one the program was built for.
    LoadedModule other;
    ASSERT_TRUE(other.Load("no_unlha_module.dll"));
    EXPECT_EQ(other.Find<UnlhaFunction>("Unlha"), nullptr);
    const std::string otherCause = other.Unavailable("test module").Describe();
    EXPECT_EQ(otherCause.rfind("the test module no_unlha_module.so cannot be loaded: ", 0), 0u)
        << otherCause;
    EXPECT_NE(otherCause.find("Unlha"), std::string::npos) << otherCause;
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
    WriteBytes(copy, ReadBytes(ProgramFolder() + "unlha32.so"));
    ASSERT_FALSE(ReadBytes(copy).empty());
    const long used = AddressSpaceKilobytes();
    ASSERT_GT(used, 0);
    const pid_t child = fork();
    if (child == 0) {
        // Room for little more than what is mapped already.
        const rlim_t limit = static_cast<rlim_t>(used + 64) * 1024;
        const rlimit addressSpace{limit, limit};
        setrlimit(RLIMIT_AS, &addressSpace);
        LoadedModule module;
        const bool loaded = module.LoadFile(copy);
        _exit(loaded ? 1 : module.OutOfMemory() ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it loaded after all; 2: not said to be memory";

    LoadedModule missing;
    EXPECT_FALSE(missing.Load("no_such_module.dll"));
    EXPECT_FALSE(missing.OutOfMemory());
}

}  // namespace
