// The private folder for temporary files: fresh, 0700 under $TMPDIR, files
// in it 0600 and exclusive, and gone with everything in it on every path.
#include "private_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_test_support.h"

namespace {

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Sets $TMPDIR for one test and restores it.
class TemporaryRootIs {
  public:
    explicit TemporaryRootIs(const char* value) {
        const char* old = getenv("TMPDIR");
        hadOld = old != nullptr;
        oldValue = hadOld ? old : "";
        if (value != nullptr) {
            setenv("TMPDIR", value, 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    ~TemporaryRootIs() {
        if (hadOld) {
            setenv("TMPDIR", oldValue.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

  private:
    bool hadOld = false;
    std::string oldValue;
};

TEST(PlatformPrivateFolder, IsMadeUnderTmpdirForItsOwnerAloneAndGoesWithItsFiles) {
    TempFolder root;
    const TemporaryRootIs tmpdir(root.path.c_str());
    const mode_t previous = umask(0);  // no umask makes anything here wider
    std::string made;
    {
        PrivateFolder folder;
        FailureCause cause;
        ASSERT_TRUE(folder.Create(cause));
        made = folder.path();
        EXPECT_EQ(made.rfind(root.path + "/vantrel-", 0), 0u) << made;
        EXPECT_EQ(ModeOf(made), 0700u);

        const int fd = folder.CreateFile("notes.txt", cause);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "abc", 3), 3);
        close(fd);
        EXPECT_EQ(ModeOf(folder.PathOf("notes.txt")), 0600u);
        EXPECT_EQ(folder.CreateFile("notes.txt", cause), -1) << "never an existing file";
        EXPECT_EQ(cause.error, EEXIST);
        WriteBytes(folder.PathOf("1767323046.lzh"), BytesOf("an archive"));
    }
    umask(previous);
    EXPECT_FALSE(std::filesystem::exists(made)) << "removed with its content";
    EXPECT_TRUE(root.Entries().empty());
}

TEST(PlatformPrivateFolder, RefusesNamesThatAreNotPlainFileNames) {
    TempFolder root;
    const TemporaryRootIs tmpdir(root.path.c_str());
    PrivateFolder folder;
    FailureCause cause;
    ASSERT_TRUE(folder.Create(cause));
    for (const char* name : {"", ".", "..", "a/b", "../escape"}) {
        FailureCause refused;
        EXPECT_EQ(folder.CreateFile(name, refused), -1) << name;
        EXPECT_EQ(refused.error, EINVAL) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(root / "escape"));
}

// $TMPDIR is used only when it names a folder; /tmp otherwise. A folder that
// cannot be made is a failure with its reason.
TEST(PlatformPrivateFolder, FallsBackToTmpAndReportsAFolderThatCannotBeMade) {
    {
        const TemporaryRootIs tmpdir("/nonexistent/folder");
        PrivateFolder folder;
        FailureCause cause;
        ASSERT_TRUE(folder.Create(cause));
        EXPECT_EQ(folder.path().rfind("/tmp/vantrel-", 0), 0u) << folder.path();
    }
    if (geteuid() != 0) {  // root may write a read-only folder
        TempFolder root;
        chmod(root.path.c_str(), 0500);
        const TemporaryRootIs tmpdir(root.path.c_str());
        PrivateFolder folder;
        FailureCause cause;
        EXPECT_FALSE(folder.Create(cause));
        EXPECT_EQ(cause.error, EACCES);
        EXPECT_EQ(cause.path, root.path);
        chmod(root.path.c_str(), 0700);
    }
}

}  // namespace
