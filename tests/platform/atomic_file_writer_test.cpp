// The atomic file writer on its own: the new file stays out of the folder
// until it is committed, and a file system without unnamed files gets a
// hidden named one instead.
#include "atomic_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_test_support.h"

namespace {

const std::vector<std::uint8_t> newBytes = [] {
    std::vector<std::uint8_t> bytes(300000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}();

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A process killed at any moment before the commit leaves nothing, since the
// folder never shows the half-written file under any name.
TEST(OutputAtomicFileWriter, TheNewFileHasNoNameInTheFolderUntilCommitted) {
    TempFolder folder;
    const std::string path = folder / "out.bmp";
    WriteBytes(path, BytesOf("the old file"));
    chmod(path.c_str(), 0604);

    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Begin(path.c_str()));
    ASSERT_TRUE(writer.Write(newBytes.data(), newBytes.size() / 2));
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
    ASSERT_TRUE(
        writer.Write(newBytes.data() + newBytes.size() / 2, newBytes.size() - newBytes.size() / 2));
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
    EXPECT_EQ(ReadBytes(path), BytesOf("the old file"));

    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadBytes(path), newBytes);
    EXPECT_EQ(ModeOf(path), 0604u) << "the replaced file's permissions are kept";
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
}

TEST(OutputAtomicFileWriter, DiscardingAnUnnamedFileLeavesNothing) {
    TempFolder folder;
    const std::string path = folder / "new.bmp";
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Begin(path.c_str()));
        ASSERT_TRUE(writer.Write(newBytes.data(), newBytes.size()));
    }  // destroyed without a commit
    EXPECT_TRUE(folder.Entries().empty());
}

// What the folder answers to O_TMPFILE: a file system or kernel without
// unnamed files gets the named hidden file; any other refusal is a failure.
TEST(OutputAtomicFileWriter, FallsBackToANamedFileOnlyWhereUnnamedOnesAreUnsupported) {
    const struct {
        int refusal;
        bool written;
    } cases[] = {
        {EOPNOTSUPP, true}, {EISDIR, true}, {EINVAL, true},
        {EACCES, false},    {EROFS, false}, {ENOSPC, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.refusal));
        TempFolder folder;
        const std::string path = folder / "out.bmp";
        WriteBytes(path, BytesOf("the old file"));
        FaultyFileOps ops;
        ops.refuseUnnamed = c.refusal;

        AtomicFileWriter writer(ops);
        ASSERT_EQ(writer.Begin(path.c_str()), c.written);
        if (!c.written) {
            EXPECT_FALSE(writer.Write(newBytes.data(), newBytes.size()));
            EXPECT_FALSE(writer.Commit());
            EXPECT_EQ(ReadBytes(path), BytesOf("the old file"));
            EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
            continue;
        }
        ASSERT_TRUE(writer.Write(newBytes.data(), newBytes.size()));
        const std::set<std::string> whileWriting = folder.Entries();
        ASSERT_EQ(whileWriting.size(), 2u) << "a hidden file beside the target";
        EXPECT_EQ(whileWriting.begin()->front(), '.');
        ASSERT_TRUE(writer.Commit());
        EXPECT_EQ(ReadBytes(path), newBytes);
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
    }
}

}  // namespace

namespace {

// A named temporary file (where there are no unnamed ones) is private while it
// is written; the finished file gets the permissions a new file gets here,
// which the writer reads from the process's umask without changing it.
TEST(OutputAtomicFileWriter, AHiddenNewFileIsPrivateUntilItTakesTheTargetsName) {
    const struct {
        mode_t umask;
        mode_t finalMode;
    } cases[] = {{022, 0644}, {027, 0640}, {002, 0664}, {077, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        TempFolder folder;
        const std::string path = folder / "new.bmp";
        const mode_t previous = umask(c.umask);
        FaultyFileOps ops;
        ops.refuseUnnamed = EOPNOTSUPP;
        AtomicFileWriter writer(ops);
        ASSERT_TRUE(writer.Begin(path.c_str()));
        ASSERT_TRUE(writer.Write(newBytes.data(), newBytes.size()));
        const std::set<std::string> whileWriting = folder.Entries();
        ASSERT_EQ(whileWriting.size(), 1u);
        EXPECT_EQ(ModeOf(folder / *whileWriting.begin()), 0600u);
        ASSERT_TRUE(writer.Commit());
        umask(previous);
        EXPECT_EQ(ModeOf(path), c.finalMode);
    }
}

// With newOrEmptyOnly the writer takes a free name or an empty reservation
// and leaves anything else as it is, a link included; ownerOnly keeps 0600.
TEST(OutputAtomicFileWriter, WhatHoldsTheNameDecidesWhetherAPrivateFileMayTakeIt) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> setUp;
        bool written;
    } cases[] = {
        {"a free name", [](const std::string&) {}, true},
        {"an empty reservation", [](const std::string& p) { WriteBytes(p, {}); }, true},
        {"a file with content", [](const std::string& p) { WriteBytes(p, BytesOf("keep")); },
         false},
        {"a link to a free name", [](const std::string& p) { symlink("elsewhere", p.c_str()); },
         false},
        {"a folder", [](const std::string& p) { mkdir(p.c_str(), 0700); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder / "1767323046.lzh";
        c.setUp(path);
        const std::set<std::string> before = folder.Entries();
        AtomicWriteOptions options;
        options.ownerOnly = true;
        options.newOrEmptyOnly = true;
        options.durable = false;
        AtomicFileWriter writer;
        const bool written = writer.Begin(path.c_str(), options) &&
                             writer.Write(newBytes.data(), newBytes.size()) && writer.Commit();
        EXPECT_EQ(written, c.written);
        if (written) {
            EXPECT_EQ(ReadBytes(path), newBytes);
            EXPECT_EQ(ModeOf(path), 0600u);
        } else {
            EXPECT_EQ(writer.Failure().error, EEXIST);
            EXPECT_EQ(folder.Entries(), before);
            EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
        }
    }
}

// The kernel's protected-symlinks rule, applied whatever the system's
// setting: in a sticky, world-writable folder a link is followed only when it
// belongs to the writer or to the folder's owner. Owners can be chosen only
// by root.
TEST(OutputAtomicFileWriter, ALinkIsFollowedOnlyWhereTheProtectedSymlinksRuleAllows) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "choosing the owners of a folder and a link needs root";
    }
    constexpr uid_t folderOwner = 5000;
    constexpr uid_t stranger = 4242;
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"a stranger's link in a sticky shared folder", 01777, stranger, false},
        {"the folder owner's link there", 01777, folderOwner, true},
        {"the writer's own link there", 01777, 0, true},
        {"a stranger's link in a shared folder that is not sticky", 0777, stranger, true},
        {"a stranger's link in a sticky folder others may not write", 01755, stranger, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const std::string shared = root / "shared";
        const std::string victim = root / "precious";
        WriteBytes(victim, BytesOf("the victim's file"));
        mkdir(shared.c_str(), 0700);
        ASSERT_EQ(chown(shared.c_str(), folderOwner, folderOwner), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
        const std::string link = shared + "/out.bmp";
        ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

        AtomicFileWriter writer;
        const bool written = writer.Begin(link.c_str()) &&
                             writer.Write(newBytes.data(), newBytes.size()) && writer.Commit();
        EXPECT_EQ(written, c.followed);
        EXPECT_EQ(ReadBytes(victim), c.followed ? newBytes : BytesOf("the victim's file"));
        struct stat info {};
        EXPECT_EQ(lstat(link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link itself is never replaced";
        if (!c.followed) {
            EXPECT_EQ(writer.Failure().error, EACCES);
            EXPECT_EQ(writer.Failure().path, link);
        }
    }
}

// A dangling link is followed by the same rule as any other: the file it
// names is created, and the link stays.
TEST(OutputAtomicFileWriter, ADanglingLinkHasItsTargetCreated) {
    TempFolder folder;
    mkdir((folder / "sub").c_str(), 0700);
    ASSERT_EQ(symlink("sub/made.bmp", (folder / "link.bmp").c_str()), 0);
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Begin((folder / "link.bmp").c_str()));
    ASSERT_TRUE(writer.Write(newBytes.data(), newBytes.size()));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadBytes(folder / "sub/made.bmp"), newBytes);
    struct stat info {};
    ASSERT_EQ(lstat((folder / "link.bmp").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// A failure names the call's path and the system's reason.
TEST(OutputAtomicFileWriter, AFailureNamesThePathAndTheReason) {
    TempFolder folder;
    const struct {
        std::string target;
        std::string path;
        int error;
    } cases[] = {
        {folder / "missing/out.bmp", folder / "missing", ENOENT},
        {folder.path, folder.path, EISDIR},
        {folder / std::string(300, 'n'), folder / std::string(300, 'n'), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        AtomicFileWriter writer;
        const bool written =
            writer.Begin(c.target.c_str()) && writer.Write(newBytes.data(), 10) && writer.Commit();
        ASSERT_FALSE(written);
        EXPECT_EQ(writer.Failure().error, c.error);
        EXPECT_EQ(writer.Failure().path, c.path);
        EXPECT_EQ(errno, c.error);
    }
}

}  // namespace

namespace {

// The writer removes or renames a hidden name only while it still names the
// file the writer holds (same device and inode): a file someone else put
// under that name meanwhile is left alone.
TEST(OutputAtomicFileWriter, AHiddenNameTakenOverMeanwhileIsNeitherRemovedNorRenamed) {
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "discard");
        TempFolder folder;
        const std::string path = folder / "out.bmp";
        WriteBytes(path, BytesOf("the old file"));
        FaultyFileOps ops;
        ops.refuseUnnamed = EOPNOTSUPP;  // the new file has its hidden name from the start
        AtomicFileWriter writer(ops);
        ASSERT_TRUE(writer.Begin(path.c_str()));
        ASSERT_TRUE(writer.Write(newBytes.data(), newBytes.size()));
        std::string hidden;
        for (const std::string& name : folder.Entries()) {
            if (name != "out.bmp") {
                hidden = folder / name;
            }
        }
        ASSERT_FALSE(hidden.empty());
        // Another file takes the hidden name.
        WriteBytes(folder / "other", BytesOf("someone else's file"));
        ASSERT_EQ(rename((folder / "other").c_str(), hidden.c_str()), 0);

        if (commit) {
            EXPECT_FALSE(writer.Commit());
        } else {
            writer.Discard();
        }
        EXPECT_EQ(ReadBytes(hidden), BytesOf("someone else's file"));
        EXPECT_EQ(ReadBytes(path), BytesOf("the old file"));
    }
}

}  // namespace
