// The archive file itself: an existing archive is never touched, only an
// empty reservation is replaced; inputs that are not regular files are
// refused without blocking; a write that fails half-way leaves nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "archiver_test_support.h"
#include "lzh_test_reader.h"
#include "unlha.h"

namespace {

using namespace archiver_test;
using Bytes = std::vector<std::uint8_t>;

// Four kinds of occupied path are tried: a file with bytes in it, a link to an existing file, a
// link to nothing and a folder. Each must give UnlhaArchiveExists while the input itself is
// perfectly usable.
TEST(ArchiverWriter, ExistingArchivesAreLeftAsTheyWere) {
    ScratchFolder folder;
    const std::string input = folder.Path() + "in.txt";
    WriteFileBytes(input, EnglishText(3000, 1));
    WriteFileBytes(folder.Path() + "target", {'t'});
    ASSERT_EQ(RunIn(folder.Path(),
                    "printf old > full.lzh && ln -s target link.lzh && ln -s gone dangling.lzh && "
                    "mkdir dir.lzh"),
              0);
    // Taken after the set-up commands, so a working file left behind by a refused call shows up as
    // an extra name.
    const std::vector<std::string> before = FolderEntries(folder.Path());
    for (const char* name : {"full.lzh", "link.lzh", "dangling.lzh", "dir.lzh"}) {
        EXPECT_EQ(WriteArchive(folder.Path() + name, input), UnlhaArchiveExists) << name;
        EXPECT_EQ(FolderEntries(folder.Path()), before) << name;
    }
    EXPECT_EQ(ReadFileBytes(folder.Path() + "full.lzh"), (Bytes{'o', 'l', 'd'}));
    // The target began as the single byte 't', so writing through link.lzh would change it even
    // though the folder listing stayed the same.
    EXPECT_EQ(ReadFileBytes(folder.Path() + "target"), Bytes{'t'});
    // Opening dangling.lzh for creation and following the link would make "gone" appear.
    EXPECT_FALSE(FileExists(folder.Path() + "gone"));
}

TEST(ArchiverWriter, AnEmptyReservationIsReplacedByTheArchive) {
    ScratchFolder folder;
    const Bytes content = SourceText(2000);
    WriteFileBytes(folder.Path() + "in.c", content);
    // Zero bytes long, unlike the 3-byte full.lzh of the test above: the length is what tells a
    // reservation from an archive.
    WriteFileBytes(folder.Path() + "123.lzh", {});
    ASSERT_EQ(WriteArchive(folder.Path() + "123.lzh", folder.Path() + "in.c"), UnlhaOk);
    LzhTestMember member;
    ASSERT_EQ(ReadLzhArchive(ReadFileBytes(folder.Path() + "123.lzh"), member), "");
    EXPECT_TRUE(member.data == content);
    // Exactly these two names: a temporary file that outlived the replacement would be a third.
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"123.lzh", "in.c"}));
}

TEST(ArchiverWriter, UnusableInputsAndFoldersWriteNothing) {
    ScratchFolder folder;
    ASSERT_EQ(RunIn(folder.Path(), "mkfifo pipe && mkdir sub && printf x > ok.txt"), 0);
    const struct {
        std::string what;
        std::string archive;
        std::string input;
        int result;
    } cases[] = {
        {"missing input", "a.lzh", "missing.txt", UnlhaInputUnreadable},
        {"a FIFO, which must not block", "a.lzh", "pipe", UnlhaInputUnreadable},
        {"a folder", "a.lzh", "sub", UnlhaInputUnreadable},
        {"a name ending in '/'", "a.lzh", "sub/", UnlhaInputUnreadable},
        {"archive folder missing", "nowhere/a.lzh", "ok.txt", UnlhaWriteFailed},
    };
    const std::vector<std::string> before = FolderEntries(folder.Path());
    // The rows share one folder, so each must leave it as it was or the rows after it fail as
    // well.
    for (const auto& c : cases) {
        // Nobody ever writes to the pipe, so a plain blocking open for reading would hang the test
        // here instead of failing it.
        EXPECT_EQ(WriteArchive(folder.Path() + c.archive, folder.Path() + c.input), c.result)
            << c.what;
        EXPECT_EQ(FolderEntries(folder.Path()), before) << c.what;
        // The folder is itself the input of two rows and was made empty, so it has to be empty
        // still.
        EXPECT_EQ(FolderEntries(folder.Path() + "sub"), std::vector<std::string>{}) << c.what;
    }
}

// In a child process whose files may not grow past `limit` bytes.
int WriteArchiveWithFileLimit(const std::string& archive, const std::string& input, rlim_t limit) {
    // The limit and the signal setting belong to a process, and a lowered hard limit cannot be
    // raised again without privilege. Forking keeps both away from the tests that run later.
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        // Soft and hard limit are set alike.
        const rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        // _exit skips the exit handlers and stdio buffers copied from the test process. Only the
        // low 8 bits of the result reach the parent, so the comparison holds for codes from 0 to
        // 255.
        _exit(WriteArchive(archive, input));
    }
    int status = 0;
    // A child ended by a signal gives -1, which no exit status can equal, so a crash is not taken
    // for a result code.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ArchiverWriter, AWriteThatFailsHalfWayLeavesNoFile) {
    ScratchFolder folder;
    // The stream is written before a stored copy could be, and is never
    // shorter, so the limit is met while streaming: early for text, at the
    // last bytes for random data.
    const struct {
        std::string what;
        Bytes content;
        rlim_t limit;
    } cases[] = {
        {"text, early", EnglishText(400000, 2), 20000},
        {"random bytes, near the end", RandomBytes(300000, 3), 299000},
    };
    for (const auto& c : cases) {
        // Written by the parent, which has no limit, so the input may be longer than the child
        // could write: 300000 bytes against 299000 in the second row.
        WriteFileBytes(folder.Path() + "in.bin", c.content);
        EXPECT_EQ(
            WriteArchiveWithFileLimit(folder.Path() + "a.lzh", folder.Path() + "in.bin", c.limit),
            UnlhaArchiveTooLarge)
            << c.what;
        // A partial a.lzh would fail here, and would also make the second row meet an existing
        // archive.
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"in.bin"}) << c.what;
    }
}

TEST(ArchiverWriter, StoresWhatCompressionWouldNotShrink) {
    ScratchFolder folder;
    const struct {
        std::string what;
        Bytes content;
        const char* method;
    } cases[] = {
        {"empty", {}, "-lh0-"},
        {"one byte", {'x'}, "-lh0-"},
        // No 3-byte repeat: the tables alone outweigh what coding saves.
        {"9 bytes without a repeat", {'a', 'a', 'a', 'b', 'a', 'b', 'b', 'b', 'a'}, "-lh0-"},
        {"random", RandomBytes(2900, 5), "-lh0-"},
        {"text", EnglishText(2000, 6), "-lh5-"},
        {"runs", Bytes(2900, 0), "-lh5-"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(folder.Path() + "in.bin", c.content);
        const std::string archive = folder.Path() + "a.lzh";
        ASSERT_EQ(WriteArchive(archive, folder.Path() + "in.bin"), UnlhaOk) << c.what;
        LzhTestMember member;
        ASSERT_EQ(ReadLzhArchive(ReadFileBytes(archive), member), "") << c.what;
        // The header's method has to match the table, so a stored member cannot pass for a
        // compressed one even though both give the same data back.
        EXPECT_EQ(member.method, c.method) << c.what;
        EXPECT_TRUE(member.data == c.content) << c.what;
        if (member.method == "-lh5-") {
            // Strictly smaller: a stream that only equals the input in size gains nothing, and the
            // member is then to be stored.
            EXPECT_LT(member.compressedSize, c.content.size()) << c.what;
        }
        // Every row uses the same archive name, and a non-empty archive is refused, so the next
        // row needs this one gone.
        std::remove(archive.c_str());
    }
}

TEST(ArchiverWriter, MemberNameIsTheBaseNameWithoutSeparators) {
    const struct {
        std::string path;
        std::string name;
    } cases[] = {
        {"/tmp/d/report.pdf", "report.pdf"},
        {"report.pdf", "report.pdf"},
        {"d/a\\b.txt", "a_b.txt"},  // '\' would be a directory to LZH readers
        {"/tmp/d/", ""},
    };
    // The name is what follows the last '/', so a path ending in '/' gives an empty one. A
    // backslash in that part becomes '_': d/a\b.txt gives a_b.txt.
    for (const auto& c : cases) {
        EXPECT_EQ(MemberName(c.path), c.name) << c.path;
    }
}

}  // namespace

namespace {

// The archive holds the input's bytes, so only its owner may read it,
// whatever the umask says.
TEST(ArchiverWriter, TheArchiveIsReadableByItsOwnerAlone) {
    ScratchFolder folder;
    WriteFileBytes(folder.Path() + "in.txt", EnglishText(3000, 9));
    chmod((folder.Path() + "in.txt").c_str(), 0600);
    // With a mask of 0 no permission bits are removed, so the mode seen below is the one the
    // archiver asked for. A mask of 077 would make even 0666 look like 0600.
    const mode_t previous = umask(0);
    const int result = WriteArchive(folder.Path() + "a.lzh", folder.Path() + "in.txt");
    // The mask is process-wide and is put back before the ASSERT, which would leave the test at
    // once on failure.
    umask(previous);
    ASSERT_EQ(result, UnlhaOk);
    struct stat info {};
    ASSERT_EQ(lstat((folder.Path() + "a.lzh").c_str(), &info), 0);
    // The mask drops the file type but keeps the set-user, set-group and sticky bits, so those
    // must be clear too.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
