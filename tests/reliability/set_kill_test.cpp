// vantrel-cli killed with SIGKILL while it writes a structured-append set and its sheet over an
// older set: at each rename of the set's publication in turn (strace's fault injection), and at
// random moments. Linux renames one name at a time, so a kill among the renames can leave the
// first files new and the others old. What must hold: every visible file is the older one or
// the complete new one; nothing of either set is lost, since the new set's files not yet renamed
// stay as hidden copies `.NAME.….tmp` (0600) and the older set's replaced files as hidden second
// names `.NAME.….old` (their own mode); nothing else is left; and a restore tells such a
// folder from a damaged set, and restores the new set from its files and the hidden copies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "reliability_support.h"
#include "symbol_set_reader.h"

namespace {

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool IsCompletePdf(const std::vector<std::uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    return text.starts_with("%PDF-") && text.find("%%EOF") != std::string::npos &&
           text.find("%%EOF") + 8 >= text.size();
}

class SetKill : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty());
        for (const char* name : {"in", "out", "cache"}) {
            mkdir((scratch / name).c_str(), 0755);
        }
        // Seven symbols at level H (1,250 bytes each beside recovery symbols), and an older set
        // of seven of other bytes.
        WriteBytes(scratch / "in/old.bin", SeededBytes(7 * 1250 - 100, 1));
        WriteBytes(input, SeededBytes(7 * 1250 - 100, 2));
        ASSERT_EQ(RunCliWith(ArgsFor(scratch / "in/old.bin"), env), 0);
        for (const std::string& name : members) {
            older[name] = ReadBytes(scratch / ("out/" + name));
        }
        older["s.pdf"] = BytesOf("the older sheet");
        ASSERT_EQ(RunCliWith(ArgsFor(input), env), 0);
        for (const std::string& name : members) {
            newer[name] = ReadBytes(scratch / ("out/" + name));
            ASSERT_NE(newer[name], older[name]);
        }
    }

    std::vector<std::string> ArgsFor(const std::string& from) const {
        return {"--split", "-l", "H", "-o", scratch / "out/s.bmp", "--sheet", scratch / "out/s.pdf",
                from};
    }

    void PutOlderSet() {
        for (const std::string& name : EntriesOf(scratch / "out")) {
            std::remove((scratch / ("out/" + name)).c_str());
        }
        for (const auto& [name, bytes] : older) {
            WriteBytes(scratch / ("out/" + name), bytes);
            chmod((scratch / ("out/" + name)).c_str(), 0644);
        }
    }

    // Checks what a kill left and counts it; true when the visible files are a mix of both sets.
    bool Inspect(std::map<std::string, int>& left) {
        std::map<std::string, bool> visibleNew;  // member or sheet: new
        std::set<std::string> hiddenNew, hiddenOld;
        for (const std::string& name : EntriesOf(scratch / "out")) {
            const std::string path = scratch / ("out/" + name);
            const std::vector<std::uint8_t> bytes = ReadBytes(path);
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", ModeOf(path));
            if (name[0] != '.') {
                const bool isNew = name == "s.pdf" ? IsCompletePdf(bytes) : bytes == newer[name];
                EXPECT_TRUE(isNew || bytes == older[name]) << "neither older nor new: " << name;
                visibleNew[name] = isNew;
                if (isNew && ModeOf(path) != 0644) {
                    ++left[std::string("a new file still mode ") + mode];  // killed before its mode
                }
                continue;
            }
            // ".s-03.bmp.PID.N.X.tmp" or ".old": the file it belongs to is its name's start.
            std::string owner;
            for (const auto& [file, unused] : older) {
                if (name.size() > file.size() + 1 && name.compare(1, file.size(), file) == 0 &&
                    name[file.size() + 1] == '.') {
                    owner = file;
                }
            }
            const bool isTmp = name.ends_with(".tmp");
            const bool isOld = name.ends_with(".old");
            bool complete = false;
            if (isTmp) {
                complete = owner == "s.pdf" ? IsCompletePdf(bytes) : bytes == newer[owner];
                EXPECT_EQ(ModeOf(path), 0600u) << name;
                hiddenNew.insert(owner);
            } else if (isOld) {
                complete = bytes == older[owner];
                EXPECT_EQ(ModeOf(path), 0644u) << name;
                hiddenOld.insert(owner);
            }
            EXPECT_TRUE(complete && !owner.empty()) << "left: " << name;
            ++left[std::string(isTmp   ? "hidden copy of a new file (.tmp)"
                               : isOld ? "older file's second name (.old)"
                                       : "OTHER") +
                   ", mode " + mode];
        }
        int newVisible = 0;
        for (const auto& [name, isNew] : visibleNew) {
            newVisible += isNew;
        }
        EXPECT_EQ(visibleNew.size(), older.size()) << "a file of the set is missing";
        // Whatever is visible, both sets can be had whole from what is there.
        const bool mixed = newVisible != 0 && newVisible != static_cast<int>(visibleNew.size());
        for (const auto& [name, unused] : older) {
            const bool isNew = visibleNew[name];
            if (mixed) {
                EXPECT_TRUE(isNew || hiddenNew.contains(name)) << "the new " << name << " is lost";
                EXPECT_TRUE(!isNew || hiddenOld.contains(name))
                    << "the older " << name << " is lost";
            }
        }
        return mixed;
    }

    static void Report(const char* what, int kills, int mixed,
                       const std::map<std::string, int>& left) {
        std::printf("%s: %d kills, a mixed set visible %d times; left:%s\n", what, kills, mixed,
                    left.empty() ? " nothing" : "");
        for (const auto& [kind, times] : left) {
            std::printf("  %4d x %s\n", times, kind.c_str());
            EXPECT_EQ(kind.find("OTHER"), std::string::npos) << kind;
        }
    }

    TempFolder scratch;
    const std::string input = scratch / "in/data.bin";
    // Seven members and the two recovery symbols a sheet's set has unless asked otherwise.
    const std::vector<std::string> members{"s-01.bmp", "s-02.bmp", "s-03.bmp",
                                           "s-04.bmp", "s-05.bmp", "s-06.bmp",
                                           "s-07.bmp", "s-R1.bmp", "s-R2.bmp"};
    const std::vector<std::string> env{"XDG_CACHE_HOME=" + scratch / "cache"};
    std::map<std::string, std::vector<std::uint8_t>> older, newer;
};

TEST_F(SetKill, AtEveryRenameOfThePublicationNothingOfEitherSetIsLost) {
    if (Shell("strace -o /dev/null true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    std::map<std::string, int> left;
    int mixed = 0;
    // Nine symbols and the sheet: ten renames, then one past them (no kill).
    const int renames = static_cast<int>(members.size()) + 1;
    for (int at = 1; at <= renames + 1; ++at) {
        SCOPED_TRACE(at);
        PutOlderSet();
        // LeakSanitizer cannot run under ptrace: a sanitized build would fail at its exit.
        std::string command = "XDG_CACHE_HOME=" + ShellQuoted(scratch / "cache") +
                              " ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e "
                              "trace=rename,renameat,renameat2 -e "
                              "inject=rename,renameat,renameat2:signal=KILL:when=" +
                              std::to_string(at) + " " VANTREL_CLI_PATH;
        for (const std::string& arg : ArgsFor(input)) {
            command.append(" ").append(ShellQuoted(arg));
        }
        const int status = Shell(command + " >/dev/null 2>&1");
        EXPECT_EQ(status == 0, at == renames + 1) << status;
        mixed += Inspect(left);
        std::size_t dataMembers = 0;
        std::size_t newDataMembers = 0;
        for (const std::string& name : members) {
            if (name.starts_with("s-0")) {
                ++dataMembers;
                newDataMembers += ReadBytes(scratch / ("out/" + name)) == newer[name];
            }
        }
        if (newDataMembers != 0 && newDataMembers != dataMembers) {
            // A restore of the visible members tells two mixed sets from a damaged one; with
            // the hidden copies beside them it restores the new set.
            const std::string restore = "cd " + ShellQuoted(scratch / "out") +
                                        " && LC_ALL=C ASAN_OPTIONS=detect_leaks=0 " VANTREL_CLI_PATH
                                        " -d -o ";
            const int visible = Shell(restore + ShellQuoted(scratch / "visible") +
                                      " s-0*.bmp >/dev/null 2>" + ShellQuoted(scratch / "said"));
            const std::vector<std::uint8_t> said = ReadBytes(scratch / "said");
            const std::string text(said.begin(), said.end());
            EXPECT_TRUE(visible == 65 && text.find("two sets mixed") != std::string::npos)
                << visible << " " << text;
            EXPECT_EQ(Shell(restore + ShellQuoted(scratch / "whole") +
                            " s-0*.bmp .s-0*.tmp >/dev/null 2>&1"),
                      0);
            EXPECT_EQ(ReadBytes(scratch / "whole"), ReadBytes(input));
            std::remove((scratch / "whole").c_str());
        }
    }
    Report("killed at each rename", renames + 1, mixed, left);
}

TEST_F(SetKill, AtRandomMomentsNothingOfEitherSetIsLost) {
    PutOlderSet();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunCliWith(ArgsFor(input), env), 0);
    const auto runTime = std::chrono::steady_clock::now() - start;
    std::mt19937 random(20270102);
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(runTime) * 5 / 4;
    std::uniform_int_distribution<long> delay(0, std::max<long>(longest.count(), 1000));
    // VANTREL_KILL_RUNS asks for a longer run than the suite's, for figures.
    const char* asked = std::getenv("VANTREL_KILL_RUNS");
    const int runs = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 200;
    std::map<std::string, int> left;
    int mixed = 0;
    for (int run = 0; run < runs; ++run) {
        PutOlderSet();
        const pid_t child = StartCli(ArgsFor(input), env);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        WaitFor(child);
        mixed += Inspect(left);
    }
    Report("killed at random", runs, mixed, left);
}

}  // namespace
