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
        made = folder.Path();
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
        EXPECT_EQ(folder.Path().rfind("/tmp/vantrel-", 0), 0u) << folder.Path();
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

// A $TMPDIR where another user could rename the fresh folder and put their own in its place is
// passed over for /tmp: one another user owns, or one others may write that is not sticky.
TEST(PlatformPrivateFolder, PassesOverATmpdirWhereOthersCouldSwapTheFolder) {
    const struct {
        const char* name;
        mode_t mode;
        bool othersOwn;
        bool used;
    } cases[] = {
        {"the user's own, 0700", 0700, false, true},
        {"the user's own, sticky and open to all", 01777, false, true},
        {"open to all, not sticky", 0777, false, false},
        {"open to the group, not sticky", 0770, false, false},
        {"another user's, 0700", 0700, true, false},
        {"another user's, sticky", 01777, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersOwn && geteuid() != 0) {
            continue;  // only root can give a folder away
        }
        TempFolder root;
        ASSERT_EQ(chmod(root.path.c_str(), c.mode), 0);
        if (c.othersOwn) {
            ASSERT_EQ(chown(root.path.c_str(), 4242, 4242), 0);
        }
        const TemporaryRootIs tmpdir(root.path.c_str());
        PrivateFolder folder;
        FailureCause cause;
        ASSERT_TRUE(folder.Create(cause));
        EXPECT_EQ(folder.Path().rfind((c.used ? root.path : std::string("/tmp")) + "/vantrel-", 0),
                  0u)
            << folder.Path();
    }
}

// The folder is held by its descriptor: files are made in it, found through HeldPath() and
// removed with it even when its name has been moved meanwhile.
TEST(PlatformPrivateFolder, IsHeldByItsDescriptorWhateverHappensToItsName) {
    TempFolder root;
    const TemporaryRootIs tmpdir(root.path.c_str());
    PrivateFolder folder;
    FailureCause cause;
    ASSERT_TRUE(folder.Create(cause));
    const std::string moved = root / "moved";
    ASSERT_EQ(rename(folder.Path().c_str(), moved.c_str()), 0);
    ASSERT_EQ(mkdir(folder.Path().c_str(), 0777), 0);  // another folder under its name
    const int fd = folder.CreateFile("stdin", cause);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    close(fd);
    EXPECT_EQ(ReadBytes(moved + "/stdin"), BytesOf("abc"));
    EXPECT_EQ(ReadBytes(folder.HeldPath() + "/stdin"), BytesOf("abc"));
    EXPECT_EQ(folder.Shown(folder.HeldPath() + "/stdin"), folder.Path() + "/stdin");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/stdin"));
    const std::string impostor = folder.Path();
    folder.Remove();
    EXPECT_TRUE(std::filesystem::exists(impostor)) << "another folder under its name stays";
    EXPECT_FALSE(std::filesystem::exists(moved + "/stdin")) << "its files go with it";
    EXPECT_TRUE(std::filesystem::exists(root / "moved")) << "its new name is not known";
    EXPECT_EQ(rmdir((root / "moved").c_str()), 0);
}

}  // namespace
