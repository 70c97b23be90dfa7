// The packing step of the generate command: a temporary archive named after
// the current time in the input's folder, reserved without ever touching a
// file that was there, removed again on failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archiver_test_support.h"
#include "generate_settings.h"
#include "input_packing.h"
#include "lzh_test_reader.h"

namespace {

using namespace archiver_test;
using Bytes = std::vector<std::uint8_t>;

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// A decimal number followed by ".lzh".
bool IsTimeArchiveName(const std::string& name) {
    const std::size_t dot = name.find('.');
    return dot != std::string::npos && dot > 0 && name.substr(dot) == ".lzh" &&
           name.find_first_not_of("0123456789") == dot;
}

// The archive holds `content` under `name`.
void ExpectArchiveOf(const std::string& archivePath, const std::string& name,
                     const Bytes& content) {
    LzhTestMember member;
    ASSERT_EQ(ReadLzhArchive(ReadFileBytes(archivePath), member), "") << archivePath;
    EXPECT_EQ(member.name, name);
    EXPECT_TRUE(member.data == content);
}

TEST(ArchiverPacking, ArchiveIsNamedAfterTheTimeInTheInputsFolder) {
    ScratchFolder folder;
    const Bytes content = EnglishText(2500, 1);
    WriteFileBytes(folder.path() + "report.txt", content);
    const unsigned long before = static_cast<unsigned long>(std::time(nullptr));
    std::string archive;
    ASSERT_EQ(PackInputFile(folder.path() + "report.txt", archive), Ok);
    const unsigned long after = static_cast<unsigned long>(std::time(nullptr));

    EXPECT_EQ(archive.substr(0, folder.path().size()), folder.path());
    ASSERT_TRUE(IsTimeArchiveName(NameOf(archive))) << archive;
    const unsigned long seconds = std::stoul(NameOf(archive));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    ExpectArchiveOf(archive, "report.txt", content);
    EXPECT_EQ(FolderEntries(folder.path()),
              (std::vector<std::string>{NameOf(archive), "report.txt"}));
}

TEST(ArchiverPacking, BareNameIsPackedInTheCurrentFolder) {
    ScratchFolder folder;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    WriteFileBytes("bare.txt", SourceText(800));
    std::string archive;
    const int status = PackInputFile("bare.txt", archive);
    EXPECT_EQ(status, Ok);
    EXPECT_TRUE(IsTimeArchiveName(archive)) << archive;
    EXPECT_TRUE(FileExists(folder.path() + archive));
    ASSERT_EQ(chdir(previous), 0);
}

TEST(ArchiverPacking, TakenNamesAreSkippedAndLeftAsTheyWere) {
    ScratchFolder folder;
    const Bytes content = EnglishText(1000, 2);
    WriteFileBytes(folder.path() + "in.txt", content);
    // Names for the next seconds are taken: files, and a symbolic link whose
    // target must not come into being.
    const unsigned long now = static_cast<unsigned long>(std::time(nullptr));
    std::set<std::string> taken;
    const Bytes precious = {'k', 'e', 'e', 'p'};
    for (unsigned long s = now; s < now + 5; ++s) {
        taken.insert(std::to_string(s) + ".lzh");
        WriteFileBytes(folder.path() + std::to_string(s) + ".lzh", precious);
    }
    taken.insert(std::to_string(now + 5) + ".lzh");
    ASSERT_EQ(symlink((folder.path() + "target").c_str(),
                      (folder.path() + std::to_string(now + 5) + ".lzh").c_str()),
              0);

    std::string archive;
    ASSERT_EQ(PackInputFile(folder.path() + "in.txt", archive), Ok);
    EXPECT_EQ(taken.count(NameOf(archive)), 0u) << archive;
    EXPECT_GE(std::stoul(NameOf(archive)), now + 6);
    ExpectArchiveOf(archive, "in.txt", content);
    for (unsigned long s = now; s < now + 5; ++s) {
        EXPECT_EQ(ReadFileBytes(folder.path() + std::to_string(s) + ".lzh"), precious);
    }
    EXPECT_FALSE(FileExists(folder.path() + "target"));
}

TEST(ArchiverPacking, ConcurrentPackingsEachGetTheirOwnArchive) {
    ScratchFolder folder;
    constexpr int kPackings = 8;
    std::vector<Bytes> contents;
    for (int i = 0; i < kPackings; ++i) {
        contents.push_back(EnglishText(1500 + static_cast<std::size_t>(i) * 10, 10 + i));
        WriteFileBytes(folder.path() + "in" + std::to_string(i) + ".txt", contents.back());
    }
    std::vector<std::string> archives(kPackings);
    std::vector<int> statuses(kPackings, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPackings; ++i) {
        threads.emplace_back([&, i] {
            statuses[i] =
                PackInputFile(folder.path() + "in" + std::to_string(i) + ".txt", archives[i]);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(std::set<std::string>(archives.begin(), archives.end()).size(),
              std::size_t{kPackings});
    for (int i = 0; i < kPackings; ++i) {
        ASSERT_EQ(statuses[i], Ok);
        ExpectArchiveOf(archives[i], "in" + std::to_string(i) + ".txt", contents[i]);
    }
}

TEST(ArchiverPacking, FailuresLeaveNothingBehind) {
    ScratchFolder folder;
    ASSERT_EQ(RunIn(folder.path(), "mkdir adir && printf x > 'say \"hi\".txt'"), 0);
    const struct {
        std::string what;
        std::string input;
    } cases[] = {
        {"missing input", folder.path() + "missing.txt"},
        {"a folder as input", folder.path() + "adir"},
        {"a quote in the path never reaches the archiver", folder.path() + "say \"hi\".txt"},
        {"empty path", ""},
        {"folder that does not exist", folder.path() + "nowhere/in.txt"},
    };
    for (const auto& c : cases) {
        std::string archive = "stale";
        EXPECT_EQ(PackInputFile(c.input, archive), InputUnreadable) << c.what;
        EXPECT_EQ(archive, "") << c.what;
        EXPECT_EQ(FolderEntries(folder.path()),
                  (std::vector<std::string>{"adir", "say \"hi\".txt"}))
            << c.what;
    }
}

}  // namespace
