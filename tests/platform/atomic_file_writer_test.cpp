// The atomic file writer on its own: the new file stays out of the folder
// until it is committed, and a file system without unnamed files gets a
// hidden named one instead.
#include "atomic_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_test_support.h"

namespace {

const std::vector<std::uint8_t> kNewBytes = [] {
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
    ASSERT_TRUE(writer.Write(kNewBytes.data(), kNewBytes.size() / 2));
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
    ASSERT_TRUE(writer.Write(kNewBytes.data() + kNewBytes.size() / 2,
                             kNewBytes.size() - kNewBytes.size() / 2));
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
    EXPECT_EQ(ReadBytes(path), BytesOf("the old file"));

    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadBytes(path), kNewBytes);
    EXPECT_EQ(ModeOf(path), 0604u) << "the replaced file's permissions are kept";
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
}

TEST(OutputAtomicFileWriter, DiscardingAnUnnamedFileLeavesNothing) {
    TempFolder folder;
    const std::string path = folder / "new.bmp";
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Begin(path.c_str()));
        ASSERT_TRUE(writer.Write(kNewBytes.data(), kNewBytes.size()));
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
            EXPECT_FALSE(writer.Write(kNewBytes.data(), kNewBytes.size()));
            EXPECT_FALSE(writer.Commit());
            EXPECT_EQ(ReadBytes(path), BytesOf("the old file"));
            EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
            continue;
        }
        ASSERT_TRUE(writer.Write(kNewBytes.data(), kNewBytes.size()));
        const std::set<std::string> whileWriting = folder.Entries();
        ASSERT_EQ(whileWriting.size(), 2u) << "a hidden file beside the target";
        EXPECT_EQ(whileWriting.begin()->front(), '.');
        ASSERT_TRUE(writer.Commit());
        EXPECT_EQ(ReadBytes(path), kNewBytes);
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
    }
}

}  // namespace
