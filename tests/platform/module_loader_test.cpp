// Loading modules by library name: the name mapping, the archiver module
// with its one visible function, and the failures the generate command
// reports as an unavailable archiver.
#include <gtest/gtest.h>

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

}  // namespace
