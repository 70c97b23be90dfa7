// vantrel-cli on a system that lacks one of the libraries it loads only when needed (libpng for
// a PNG, zlib and ISA-L for recovery symbols): the run that needs it fails with a status and the
// loader's reason and leaves nothing behind, and runs that do not need it work as ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "reliability_support.h"

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    int status = -1;
    std::string errors;  // what the program wrote to standard error
};

// Runs vantrel-cli in `folder` in the C.UTF-8 locale (English messages) with the libraries in
// `missing` (colon-separated sonames) refused by the loader.
ChildRun RunWithout(const std::string& missing, const fs::path& folder,
                    const std::vector<std::string>& args) {
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANGUAGE=", 9) != 0 &&
            std::strncmp(*e, "LANG=", 5) != 0 && std::strncmp(*e, "LD_PRELOAD=", 11) != 0) {
            envText.emplace_back(*e);
        }
    }
    envText.insert(envText.end(),
                   {"LC_ALL=C.UTF-8", "LD_PRELOAD=" VANTREL_MISSING_LIBRARY_SHIM,
                    "ASAN_OPTIONS=verify_asan_link_order=0", "VANTREL_MISSING_LIBRARY=" + missing});
    std::vector<char*> env;
    for (std::string& e : envText) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    std::vector<std::string> argText{VANTREL_CLI_PATH};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argText) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const fs::path errorsPath = folder.parent_path() / "errors.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, VANTREL_CLI_PATH, &actions, nullptr, argv.data(), env.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ChildRun run;
    run.status = WaitFor(pid);
    const std::vector<std::uint8_t> errors = ReadBytes(errorsPath);
    run.errors.assign(errors.begin(), errors.end());
    return run;
}

// An empty working folder of the test's own, with the file the runs write symbols of.
fs::path FreshFolder(const std::string& name, const std::vector<std::uint8_t>& notes) {
    const fs::path folder =
        fs::temp_directory_path() / ("vantrel-missing-" + std::to_string(getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "work");
    WriteBytes(folder / "work/notes.bin", notes);
    return folder / "work";
}

struct WriteCase {
    const char* missing;
    std::vector<std::string> args;
    const char* message;  // in standard error
};

}  // namespace

TEST(MissingLibrary, AWriteThatNeedsItFailsWithTheReasonAndWritesNothing) {
    const WriteCase cases[] = {
        {"libpng16.so.16",
         {"notes.bin", "-o", "notes.png"},
         "notes.png: Can not access a needed shared library\nvantrel-cli: libpng16.so.16: cannot "
         "open shared object file: No such file or directory"},
        {"libz.so.1",
         {"notes.bin", "--split", "--recovery", "2", "-o", "set.bmp"},
         "libz.so.1: cannot open shared object file: No such file or directory"},
        {"libisal.so.2",
         {"notes.bin", "--split", "--recovery", "2", "-o", "set.png"},
         "libisal.so.2: cannot open shared object file: No such file or directory"},
        // Nor is the set's sheet begun.
        {"libisal.so.2",
         {"notes.bin", "--split", "--recovery", "1", "--sheet", "sheet.svg", "-o", "set.bmp"},
         "libisal.so.2: cannot open shared object file"},
    };
    for (const WriteCase& c : cases) {
        const fs::path work = FreshFolder(c.missing, SeededContent(1000, 3, false));
        const ChildRun run = RunWithout(c.missing, work, c.args);
        EXPECT_EQ(run.status, 3) << c.missing << ": " << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.missing << ": " << run.errors;
        EXPECT_EQ(EntriesOf(work), std::set<std::string>{"notes.bin"}) << c.missing;
    }
}

TEST(MissingLibrary, RunsThatDoNotNeedThemWorkWithoutAllThree) {
    const fs::path work = FreshFolder("none", SeededContent(1000, 4, false));
    const std::string all = "libpng16.so.16:libz.so.1:libisal.so.2";
    ChildRun run = RunWithout(all, work, {"notes.bin", "-o", "plain.bmp"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(DecodeBmpSymbol((work / "plain.bmp").string()),
              ReadBytes((work / "notes.bin").string()));
    run = RunWithout(all, work, {"notes.bin", "--split", "--max-version", "10", "-o", "set.bmp"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(fs::exists(work / "set-02.bmp"));
}

TEST(MissingLibrary, ARestoreUsesTheDataMembersAndNamesTheReasonWhereItNeedsRecovery) {
    const std::vector<std::uint8_t> notes = SeededContent(1000, 5, false);
    const fs::path work = FreshFolder("restore", notes);
    ASSERT_EQ(
        RunWithout("", work, {"notes.bin", "--split", "--recovery", "1", "-o", "set.bmp"}).status,
        0);
    for (const char* missing : {"libz.so.1", "libisal.so.2"}) {
        // The data member is there: the recovery symbol is not needed.
        fs::remove(work / "restored.bin");
        ChildRun run =
            RunWithout(missing, work, {"-d", "-o", "restored.bin", "set-01.bmp", "set-R1.bmp"});
        EXPECT_EQ(run.status, 0) << missing << ": " << run.errors;
        EXPECT_EQ(ReadBytes((work / "restored.bin").string()), notes) << missing;
        // Only the recovery symbol: it is set aside with the loader's reason, nothing written.
        fs::remove(work / "restored.bin");
        run = RunWithout(missing, work, {"-d", "-o", "restored.bin", "set-R1.bmp"});
        EXPECT_NE(run.status, 0) << missing;
        EXPECT_LT(run.status, 128) << missing << ": " << run.errors;  // no signal
        EXPECT_NE(run.errors.find("set-R1.bmp: the recovery QR Code cannot be used: " +
                                  std::string(missing) + ": cannot open shared object file"),
                  std::string::npos)
            << missing << ": " << run.errors;
        EXPECT_FALSE(fs::exists(work / "restored.bin")) << missing;
    }
}
