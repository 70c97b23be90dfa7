// The packing step of the generate command: a temporary archive named after
// the current time in the private folder it is given, readable by its owner
// alone, no larger than a symbol holds, and every failure reported with the
// status that says what went wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archiver_test_support.h"
#include "generate_settings.h"
#include "input_packing.h"
#include "lzh_test_reader.h"
#include "private_folder.h"

namespace {

using namespace archiver_test;
using Bytes = std::vector<std::uint8_t>;

// Packs real files with PackInputFile and judges the result from outside: the returned status, the
// archive path, the folder's entries and the archive read back member by member. Each test first
// creates a PrivateFolder and passes its path in, since the archive goes into a folder that must
// already exist. On success the small helpers here check the archive's name, mode and content; on
// failure the path must come back empty and the folder must hold nothing.
std::string NameOf(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned.
    return path.substr(path.rfind('/') + 1);
}

// A decimal number followed by ".lzh".
bool IsTimeArchiveName(const std::string& name) {
    // The first dot must also be the first character that is not a digit. "1700000000.lzh" has
    // both at index 10 and passes; "12a.lzh" has them at 3 and 2 and fails, and ".lzh" fails for
    // want of digits.
    const std::size_t dot = name.find('.');
    return dot != std::string::npos && dot > 0 && name.substr(dot) == ".lzh" &&
           name.find_first_not_of("0123456789") == dot;
}

// The archive holds `content` under `name`.
void ExpectArchiveOf(const std::string& archivePath, const std::string& name,
                     const Bytes& content) {
    // The reader returns an empty text on success and a complaint otherwise. A failed ASSERT
    // leaves only this helper, so the calling test carries on after it.
    LzhTestMember member;
    ASSERT_EQ(ReadLzhArchive(ReadFileBytes(archivePath), member), "") << archivePath;
    EXPECT_EQ(member.name, name);
    EXPECT_TRUE(member.data == content);
}

// Looks at the entry itself, not at what a link points to. A failed lstat gives 0, which can match
// neither 0600 nor 0700, so a missing file fails the comparison.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(ArchiverPacking, ArchiveIsNamedAfterTheTimeInThePrivateFolderAndOnlyItsOwnerMayReadIt) {
    ScratchFolder inputs;
    const Bytes content = EnglishText(2500, 1);
    WriteFileBytes(inputs.Path() + "report.txt", content);
    FailureCause cause;
    PrivateFolder folder;
    ASSERT_TRUE(folder.Create(cause));
    // The clock is read on both sides of the call because the second may change while packing
    // runs; the name may hold any value from before to after.
    const unsigned long before = static_cast<unsigned long>(std::time(nullptr));
    std::string archive;
    ASSERT_EQ(PackInputFile(inputs.Path() + "report.txt", folder.Path(), archive, cause),
              GenerateStatus::Ok);
    const unsigned long after = static_cast<unsigned long>(std::time(nullptr));

    // The slash is part of the comparison, so a sibling folder whose name merely starts the same
    // way is not accepted.
    EXPECT_EQ(archive.substr(0, folder.Path().size() + 1), folder.Path() + "/");
    ASSERT_TRUE(IsTimeArchiveName(NameOf(archive))) << archive;
    // stoul stops at the dot, so "1700000000.lzh" reads as 1700000000. It throws when no digit
    // leads, which the assertion above has ruled out.
    const unsigned long seconds = std::stoul(NameOf(archive));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    ExpectArchiveOf(archive, "report.txt", content);
    EXPECT_EQ(ModeOf(archive), 0600u);
    EXPECT_EQ(ModeOf(folder.Path()), 0700u);
    EXPECT_EQ(FolderEntries(inputs.Path()), std::vector<std::string>{"report.txt"})
        << "nothing is made beside the input";
}

TEST(ArchiverPacking, ABareInputNameIsTakenFromTheCurrentFolder) {
    ScratchFolder inputs;
    // The current folder belongs to the whole process, so it is remembered here and set back at
    // the end for the tests that follow.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(inputs.Path().c_str()), 0);
    const Bytes content = SourceText(800);
    WriteFileBytes("bare.txt", content);
    FailureCause cause;
    PrivateFolder folder;
    ASSERT_TRUE(folder.Create(cause));
    std::string archive;
    // EXPECT and not ASSERT, so that a wrong status still reaches the chdir back.
    EXPECT_EQ(PackInputFile("bare.txt", folder.Path(), archive, cause), GenerateStatus::Ok);
    ExpectArchiveOf(archive, "bare.txt", content);
    ASSERT_EQ(chdir(previous), 0);
}

// Packings that start within one second can arrive at the same time-based name; a folder for each
// keeps them apart. Lengths and seeds differ from input to input, so an archive holding another
// thread's content is noticed.
TEST(ArchiverPacking, ConcurrentPackingsEachGetTheirOwnArchive) {
    ScratchFolder inputs;
    constexpr int packings = 8;
    std::vector<Bytes> contents;
    for (int i = 0; i < packings; ++i) {
        contents.push_back(EnglishText(1500 + static_cast<std::size_t>(i) * 10, 10 + i));
        WriteFileBytes(inputs.Path() + "in" + std::to_string(i) + ".txt", contents.back());
    }
    std::vector<PrivateFolder> folders(packings);
    std::vector<std::string> archives(packings);
    // Starts as a failure, so a slot that its thread never fills cannot pass for Ok.
    std::vector<GenerateStatus> statuses(packings, GenerateStatus::InputUnreadable);
    std::vector<std::thread> threads;
    // The folders are made before any thread starts: a failed ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the process.
    for (int i = 0; i < packings; ++i) {
        FailureCause cause;
        ASSERT_TRUE(folders[i].Create(cause));
    }
    for (int i = 0; i < packings; ++i) {
        // The index is captured by value because the loop goes on changing it. The vectors already
        // have their full size, so each thread writes its own elements and nothing is reallocated
        // under it.
        threads.emplace_back([&, i] {
            FailureCause cause;
            statuses[i] = PackInputFile(inputs.Path() + "in" + std::to_string(i) + ".txt",
                                        folders[i].Path(), archives[i], cause);
        });
    }
    // The results may be read only after the joins, which also make the threads' writes visible
    // here.
    for (std::thread& t : threads) {
        t.join();
    }
    for (int i = 0; i < packings; ++i) {
        ASSERT_EQ(statuses[i], GenerateStatus::Ok);
        ExpectArchiveOf(archives[i], "in" + std::to_string(i) + ".txt", contents[i]);
    }
}

// Each failure gets the status of what went wrong, a cause naming the path,
// and leaves no archive.
TEST(ArchiverPacking, FailuresSayWhatWentWrongAndLeaveNothingBehind) {
    ScratchFolder inputs;
    // Random bytes do not compress, so 100000 of them stay far beyond one symbol's 2953 bytes.
    ASSERT_EQ(RunIn(inputs.Path(),
                    "mkdir adir && printf x > 'say \"hi\".txt' && printf abc > "
                    "small.txt && head -c 100000 /dev/urandom > random.bin"),
              0);
    const struct {
        std::string what;
        std::string input;
        bool folderMissing;
        GenerateStatus status;
    } cases[] = {
        {"missing input", inputs.Path() + "missing.txt", false, GenerateStatus::InputUnreadable},
        {"a folder as input", inputs.Path() + "adir", false, GenerateStatus::InputUnreadable},
        {"a quote in the path never reaches the archiver", inputs.Path() + "say \"hi\".txt", false,
         GenerateStatus::InputUnreadable},
        {"empty path", "", false, GenerateStatus::InputUnreadable},
        {"input folder that does not exist", inputs.Path() + "nowhere/in.txt", false,
         GenerateStatus::InputUnreadable},
        {"archive folder that does not exist", inputs.Path() + "small.txt", true,
         GenerateStatus::SaveFailed},
        {"too large for any symbol even packed", inputs.Path() + "random.bin", false,
         GenerateStatus::CapacityExceeded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FailureCause cause;
        PrivateFolder folder;
        ASSERT_TRUE(folder.Create(cause));
        // "gone" is never created, so the input is readable and only the place for the archive is
        // missing.
        const std::string where = c.folderMissing ? folder.Path() + "/gone" : folder.Path();
        // A leftover value shows that a failing call clears the path instead of leaving it
        // untouched.
        std::string archive = "stale";
        EXPECT_EQ(PackInputFile(c.input, where, archive, cause), c.status);
        EXPECT_EQ(archive, "");
        EXPECT_TRUE(cause.Known());
        // Lists the existing parent even in the missing-folder case, so a "gone" folder made on
        // the way would show up.
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{});
    }
}

// Bytes this process has read through read() and its kin so far.
std::uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string field;
    std::uint64_t value = 0;
    // Linux lists one "label: number" pair per line, which is what each round takes in. rchar also
    // counts reads served from the page cache, so a freshly written file is still counted.
    while (io >> field >> value) {
        if (field == "rchar:") {
            return value;
        }
    }
    return 0;
}

// The archive may not outgrow a symbol: a large input stops the packing after
// its first block, long before the input is read, and nothing large is written.
TEST(ArchiverPacking, AnInputThatCannotFitStopsThePackingEarly) {
    ScratchFolder inputs;
    ASSERT_EQ(RunIn(inputs.Path(), "head -c 20000000 /dev/urandom > big.bin"), 0);
    FailureCause cause;
    PrivateFolder folder;
    ASSERT_TRUE(folder.Create(cause));
    std::string archive;
    // The counter covers the whole process since its start, so only the difference around the call
    // says anything about the packing.
    const std::uint64_t readBefore = BytesReadSoFar();
    EXPECT_EQ(PackInputFile(inputs.Path() + "big.bin", folder.Path(), archive, cause),
              GenerateStatus::CapacityExceeded);
    EXPECT_LT(BytesReadSoFar() - readBefore, 2000000u) << "read a tenth of the input at most";
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{});
}

}  // namespace
