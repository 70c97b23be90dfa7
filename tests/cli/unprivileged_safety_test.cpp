// vantrel-cli as an ordinary user would meet it on a machine shared with
// others: run as "nobody" (setpriv) when the suite runs as root, in folders
// made for it, so that root's privileges cannot hide a fault. Another user
// plants links in a shared sticky folder; the tool must not expose, replace
// or delete anything of the user's, and every failure says what it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli_runner.h"
#include "file_test_support.h"
#include "lzh_readback.h"

extern char** environ;

namespace {

constexpr uid_t nobodyUid = 65534;
constexpr gid_t nogroupGid = 65534;
constexpr uid_t otherUserUid = 4242;  // the other user, who plants links

bool RunningAsRoot() {
    return geteuid() == 0;
}

struct RunOptions {
    std::vector<std::string> env;     // "NAME=value", added
    rlim_t fileSize = RLIM_INFINITY;  // RLIMIT_FSIZE, with SIGXFSZ at its default
    std::string standardOutput;       // a path to write to (e.g. /dev/full); empty: a file
    std::string standardInput;        // a path to read from; empty: /dev/null
    std::vector<std::string> tracer;  // a program and its arguments to run the tool under
};

struct UserRun {
    int exitCode = -1;  // 128 + the signal when one ended it
    std::string out;
    std::string err;
};

// Folders as an ordinary user has them: a home of their own (0700), a shared
// sticky folder anyone may write (1777, root's), and a temporary folder of
// their own given as $TMPDIR.
class UserFolders {
  public:
    UserFolders() {
        chmod(root.path.c_str(), 0711);
        MakeFolder(home, 0700, true);
        MakeFolder(shared, 01777, false);
        MakeFolder(tmp, 0700, true);
    }

    // A file of the user's, owned by them.
    void Put(const std::string& path, const std::vector<std::uint8_t>& bytes,
             mode_t mode = 0600) const {
        WriteBytes(path, bytes);
        chmod(path.c_str(), mode);
        GiveToUser(path);
    }

    // A symbolic link owned by `owner` (only root can choose).
    static void Link(const std::string& target, const std::string& path, uid_t owner) {
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
        if (RunningAsRoot()) {
            ASSERT_EQ(lchown(path.c_str(), owner, owner == nobodyUid ? nogroupGid : owner), 0);
        }
    }

    static void GiveToUser(const std::string& path) {
        if (RunningAsRoot()) {
            (void)lchown(path.c_str(), nobodyUid, nogroupGid);
        }
    }

    // Runs vantrel-cli as the user, in the home folder.
    UserRun Run(const std::vector<std::string>& args, const RunOptions& options = {}) const {
        const std::string outPath = root / "stdout";
        const std::string errPath = root / "stderr";
        std::vector<std::string> argv = options.tracer;
        if (RunningAsRoot()) {
            argv.insert(argv.end(), {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
                                     "--clear-groups"});
        }
        argv.push_back(VANTREL_CLI_PATH);
        argv.insert(argv.end(), args.begin(), args.end());
        // The options' variables first: the first of a name is the one read. The
        // Japanese texts, which the program has always shown.
        std::vector<std::string> envText = options.env;
        envText.insert(envText.end(), {"TMPDIR=" + tmp, "LC_ALL=ja_JP.UTF-8"});
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "TMPDIR=", 7) != 0 && std::strncmp(*e, "LC_ALL=", 7) != 0 &&
                std::strncmp(*e, "LANGUAGE=", 9) != 0) {
                envText.emplace_back(*e);
            }
        }

        const pid_t child = fork();
        if (child == 0) {
            const int out = open(
                options.standardOutput.empty() ? outPath.c_str() : options.standardOutput.c_str(),
                O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(open(options.standardInput.empty() ? "/dev/null" : options.standardInput.c_str(),
                      O_RDONLY),
                 STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            signal(SIGXFSZ, SIG_DFL);
            const rlimit fileSize{options.fileSize, options.fileSize};
            setrlimit(RLIMIT_FSIZE, &fileSize);
            if (chdir(home.c_str()) != 0) {
                _exit(126);
            }
            std::vector<char*> argvText;
            for (auto& a : argv) {
                argvText.push_back(a.data());
            }
            argvText.push_back(nullptr);
            std::vector<char*> envp;
            for (auto& e : envText) {
                envp.push_back(e.data());
            }
            envp.push_back(nullptr);
            execve(argvText[0], argvText.data(), envp.data());
            _exit(127);
        }
        UserRun run;
        int status = 0;
        if (child > 0 && waitpid(child, &status, 0) == child) {
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        const auto out = ReadBytes(outPath);
        const auto err = ReadBytes(errPath);
        run.out.assign(out.begin(), out.end());
        run.err.assign(err.begin(), err.end());
        return run;
    }

    TempFolder root;
    const std::string home = root / "home";
    const std::string shared = root / "shared";
    const std::string tmp = root / "tmp";

  private:
    static void MakeFolder(const std::string& path, mode_t mode, bool users) {
        mkdir(path.c_str(), mode);
        chmod(path.c_str(), mode);
        if (users) {
            GiveToUser(path);
        }
    }
};

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool IsBitmap(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return bytes.size() > 62 && bytes[0] == 'B' && bytes[1] == 'M';
}

// Every entry under `folder`, with its path relative to it.
std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        names.push_back(std::filesystem::relative(it->path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::uint8_t> privateText =
    BytesOf("alice's private notes, never to be shared\n");
const std::vector<std::uint8_t> preciousBytes = BytesOf("a file alice keeps");

// What a file must be after the run.
enum class After { Unchanged, Bitmap, LinkKept, Missing };

struct PathCase {
    const char* name;
    // Prepares the folders; returns the output path.
    std::function<std::string(const UserFolders&)> setUp;
    bool packed;
    bool needsRoot;  // another user's link can only be made by root
    int exitCode;
    std::string says;  // on the second line of the standard error
    std::vector<std::pair<std::string, After>> expected;  // paths relative to the home folder
};

// Output paths: a link is followed only where the kernel's protected-symlinks
// rule would let it be opened, a dangling one by the same rule as any other,
// and the input itself is never the output, by any name.
TEST(UnprivilegedSafety, OutputPathsFollowLinksOnlyWhereTheyAreSafeAndNeverReplaceTheInput) {
    const std::vector<PathCase> cases = {
        {"another user's link in a shared sticky folder",
         [](const UserFolders& f) {
             UserFolders::Link(f.home + "/precious", f.shared + "/out.bmp", otherUserUid);
             return f.shared + "/out.bmp";
         },
         false,
         true,
         3,
         SystemReason(EACCES),
         {{"precious", After::Unchanged}}},
        {"the user's own dangling link in a shared folder: its target is created",
         [](const UserFolders& f) {
             UserFolders::Link(f.home + "/made.bmp", f.shared + "/mine.bmp", nobodyUid);
             return f.shared + "/mine.bmp";
         },
         false,
         false,
         0,
         "",
         {{"made.bmp", After::Bitmap}}},
        {"a dangling link in the user's folder: its target is created",
         [](const UserFolders& f) {
             UserFolders::Link("new.bmp", f.home + "/dangling.bmp", nobodyUid);
             return f.home + "/dangling.bmp";
         },
         false,
         false,
         0,
         "",
         {{"dangling.bmp", After::LinkKept}, {"new.bmp", After::Bitmap}}},
        {"a link to an older bitmap: the bitmap is replaced, the link kept",
         [](const UserFolders& f) {
             f.Put(f.home + "/old.bmp", preciousBytes);
             UserFolders::Link("old.bmp", f.home + "/current.bmp", nobodyUid);
             return f.home + "/current.bmp";
         },
         false,
         false,
         0,
         "",
         {{"current.bmp", After::LinkKept}, {"old.bmp", After::Bitmap}}},
        {"the input as the output",
         [](const UserFolders& f) { return f.home + "/in.txt"; },
         false,
         false,
         3,
         "出力先が入力ファイルそのものです",
         {}},
        {"the input as the output, packed",
         [](const UserFolders& f) { return f.home + "/in.txt"; },
         true,
         false,
         3,
         "出力先が入力ファイルそのものです",
         {}},
        {"a link to the input",
         [](const UserFolders& f) {
             UserFolders::Link("in.txt", f.home + "/alias.bmp", nobodyUid);
             return f.home + "/alias.bmp";
         },
         false,
         false,
         3,
         "出力先が入力ファイルそのものです",
         {{"alias.bmp", After::LinkKept}}},
        {"a hard link of the input",
         [](const UserFolders& f) {
             link((f.home + "/in.txt").c_str(), (f.home + "/hard.bmp").c_str());
             return f.home + "/hard.bmp";
         },
         true,
         false,
         3,
         "出力先が入力ファイルそのものです",
         {}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !RunningAsRoot()) {
            std::printf("skipped without root (no other user to plant the link): %s\n", c.name);
            continue;
        }
        UserFolders folders;
        folders.Put(folders.home + "/in.txt", privateText);
        folders.Put(folders.home + "/precious", preciousBytes);
        const std::string output = c.setUp(folders);
        std::vector<std::string> args{"-o", output, folders.home + "/in.txt"};
        if (c.packed) {
            args.push_back("--lha");
        }
        const UserRun run = folders.Run(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.exitCode != 0) {
            EXPECT_NE(run.err.find(std::string("\nvantrel-cli: ") + output + ": " + c.says),
                      std::string::npos)
                << run.err;
        }
        EXPECT_EQ(ReadBytes(folders.home + "/in.txt"), privateText) << "the input is kept";
        EXPECT_EQ(ReadBytes(folders.home + "/precious"), preciousBytes);
        for (const auto& [name, state] : c.expected) {
            const std::string path = folders.home + "/" + name;
            switch (state) {
                case After::Unchanged:
                    EXPECT_EQ(ReadBytes(path), preciousBytes) << name;
                    break;
                case After::Bitmap:
                    EXPECT_FALSE(IsLink(path)) << name;
                    EXPECT_TRUE(IsBitmap(path)) << name;
                    break;
                case After::LinkKept:
                    EXPECT_TRUE(IsLink(path)) << name;
                    break;
                case After::Missing:
                    EXPECT_FALSE(std::filesystem::exists(path)) << name;
                    break;
            }
        }
    }
}

// Packing: the temporary archive lives in a private folder under $TMPDIR, so
// the input's folder sees no file come and go (nothing there is exposed,
// replaced or deleted, whatever another program writes there), and a
// read-only folder is no obstacle.
TEST(UnprivilegedSafety, PackingLeavesTheInputsFolderAloneAndWorksBesideAReadOnlyInput) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "a read-only folder" : "a folder the user may write");
        UserFolders folders;
        const std::string inputs = folders.home + "/inputs";
        mkdir(inputs.c_str(), 0700);
        UserFolders::GiveToUser(inputs);
        folders.Put(inputs + "/in.txt", privateText);
        // Another program's archives under the names packing would have picked.
        const unsigned long now = static_cast<unsigned long>(std::time(nullptr));
        for (unsigned long s = now; s < now + 4; ++s) {
            folders.Put(inputs + "/" + std::to_string(s) + ".lzh", preciousBytes, 0644);
        }
        if (readOnly) {
            chmod(inputs.c_str(), 0500);
        }

        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, inputs.c_str(),
                                    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_MODIFY | IN_CLOSE_WRITE),
                  0);
        const UserRun run =
            folders.Run({"--lha", "-o", folders.home + "/out.bmp", inputs + "/in.txt"});
        EXPECT_EQ(run.exitCode, 0) << run.err;

        alignas(inotify_event) char events[4096];
        const ssize_t got = read(watch, events, sizeof events);
        std::vector<std::string> changed;
        for (ssize_t at = 0; got > 0 && at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            changed.emplace_back(event->len > 0 ? event->name : "(the folder)");
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        close(watch);
        EXPECT_EQ(changed, std::vector<std::string>{}) << "files came and went beside the input";
        for (unsigned long s = now; s < now + 4; ++s) {
            EXPECT_EQ(ReadBytes(inputs + "/" + std::to_string(s) + ".lzh"), preciousBytes);
        }
        EXPECT_EQ(Tree(folders.tmp), std::vector<std::string>{}) << "the private folder is removed";
        chmod(inputs.c_str(), 0700);
    }
}

struct StatusCase {
    const char* name;
    std::function<std::vector<std::string>(const UserFolders&)> setUp;  // the arguments
    RunOptions options;
    int exitCode;
    std::string says;  // a text the standard error must hold; empty: none
};

// Each failure gets its own status and a second line with the path and the
// system's reason; no limit, full device or odd input kills the tool or
// passes for success.
TEST(UnprivilegedSafety, StatusesAndCauseLinesTellWhatHappened) {
    RunOptions smallFileLimit;
    smallFileLimit.fileSize = 100 * 1024;
    RunOptions tinyFileLimit;
    tinyFileLimit.fileSize = 1024;
    RunOptions fullDevice;
    fullDevice.standardOutput = "/dev/full";
    const std::vector<StatusCase> cases = {
        {"an empty input",
         [](const UserFolders& f) {
             f.Put(f.home + "/empty", {});
             return std::vector<std::string>{f.home + "/empty"};
         },
         {},
         1,
         "empty: ファイルが空です"},
        {"an empty input, packed",
         [](const UserFolders& f) {
             f.Put(f.home + "/empty", {});
             return std::vector<std::string>{"--lha", f.home + "/empty"};
         },
         {},
         1,
         "empty: ファイルが空です"},
        {"a missing input",
         [](const UserFolders& f) { return std::vector<std::string>{f.home + "/none"}; },
         {},
         1,
         "none: " + SystemReason(ENOENT)},
        {"an input the user may not read",
         [](const UserFolders& f) {
             WriteBytes(f.home + "/root-only", preciousBytes);  // root's, 0600
             chmod((f.home + "/root-only").c_str(), 0600);
             return std::vector<std::string>{f.home + "/root-only"};
         },
         {},
         RunningAsRoot() ? 1 : 0,
         RunningAsRoot() ? "root-only: " + SystemReason(EACCES) : ""},
        {"a sparse input of 1 TB, packed",
         [](const UserFolders& f) {
             f.Put(f.home + "/huge", {});
             truncate((f.home + "/huge").c_str(), off_t{1} << 40);
             return std::vector<std::string>{"--lha", f.home + "/huge"};
         },
         {},
         2,
         ""},
        {"a file-size limit under the bitmap",
         [](const UserFolders& f) {
             f.Put(f.home + "/in.txt", privateText);
             return std::vector<std::string>{"-s", "20", "-v", "20", f.home + "/in.txt"};
         },
         smallFileLimit, 3, "in.txt_QRCODE.bmp: " + SystemReason(EFBIG)},
        {"a file-size limit under the archive",
         [](const UserFolders& f) {
             f.Put(f.home + "/in.bin", SeededBytes(2000, 3));
             return std::vector<std::string>{"--lha", f.home + "/in.bin"};
         },
         tinyFileLimit, 3, ".lzh: 書庫がファイルの大きさの上限を超えます"},
        {"a name too long for the default output name",
         [](const UserFolders& f) {
             const std::string name = f.home + "/" + std::string(250, 'n');
             f.Put(name, privateText);
             return std::vector<std::string>{name};
         },
         {},
         3,
         SystemReason(ENAMETOOLONG)},
        {"a pseudo-file that says 4096 bytes and holds a few",
         [](const UserFolders&) {
             return std::vector<std::string>{"-o", "pseudo.bmp",
                                             "/sys/kernel/mm/transparent_hugepage/enabled"};
         },
         {},
         std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled") ? 0 : 1,
         ""},
        {"the symbol's message to a full device",
         [](const UserFolders& f) {
             f.Put(f.home + "/in.txt", privateText);
             return std::vector<std::string>{f.home + "/in.txt"};
         },
         fullDevice, 3, "標準出力: " + SystemReason(ENOSPC)},
        {"the help to a full device",
         [](const UserFolders&) { return std::vector<std::string>{"-h"}; }, fullDevice, 3,
         "標準出力: " + SystemReason(ENOSPC)},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        UserFolders folders;
        const UserRun run = folders.Run(c.setUp(folders), c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (!c.says.empty()) {
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        }
        // Nothing but the user's own files and a complete output.
        for (const std::string& name : Tree(folders.home)) {
            EXPECT_FALSE(name.ends_with(".lzh") || name.ends_with(".tmp")) << name;
            if (name.ends_with(".bmp")) {
                EXPECT_TRUE(IsBitmap(folders.home + "/" + name)) << name;
            }
        }
        EXPECT_EQ(Tree(folders.tmp), std::vector<std::string>{});
    }
}

TEST(UnprivilegedSafety, TheHelpListsEveryExitCode) {
    UserFolders folders;
    const UserRun run = folders.Run({"-h"});
    ASSERT_EQ(run.exitCode, 0);
    for (const char* code :
         {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  64 ", "\n  69 ", "\n  70 "}) {
        EXPECT_NE(run.out.find(code), std::string::npos) << code;
    }
}

// A file that keeps growing is packed as it was when the archiver opened it,
// so the command ends while the file is still being written.
TEST(UnprivilegedSafety, AGrowingInputIsPackedAsItWasWhenOpened) {
    UserFolders folders;
    const std::string input = folders.home + "/growing.log";
    folders.Put(input, BytesOf(std::string(2000, 'x')), 0644);
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> written{0};
    constexpr std::uint64_t writerLimit = 200ull << 20;
    std::thread writer([&] {
        const int fd = open(input.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        const std::vector<std::uint8_t> chunk = SeededBytes(32 * 1024, 7);
        while (fd >= 0 && !stop && written < writerLimit) {
            if (write(fd, chunk.data(), chunk.size()) <= 0) {
                break;
            }
            written += chunk.size();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd >= 0) {
            close(fd);
        }
    });
    const UserRun run = folders.Run({"--lha", "-o", folders.home + "/out.bmp", input});
    const std::uint64_t writtenWhenDone = written;
    stop = true;
    writer.join();
    // Whatever size it had when opened, the archive was of that size; the
    // writer was still at work when the command ended.
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 2) << run.err;
    EXPECT_LT(writtenWhenDone, writerLimit) << "the command read on until the writer stopped";
    EXPECT_EQ(Tree(folders.tmp), std::vector<std::string>{});
}

struct KilledCase {
    const char* name;
    bool packed;
    const char* calls;  // the system calls at the first of which the tool is killed
};

// Killed at the moment where files are left behind, if any are: at the rename
// of a complete bitmap over an older one, and at the clean-up of the
// temporary archive. What is left is private: 0600 files, and with packing in
// a 0700 folder of its own under $TMPDIR, never beside the input.
TEST(UnprivilegedSafety, AKillAtTheLastStepsLeavesOnlyPrivateFiles) {
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    const KilledCase cases[] = {
        {"bitmap, at the rename over the older one", false, "rename,renameat,renameat2"},
        {"packed, at the clean-up of the archive", true, "unlink,unlinkat,rmdir"},
    };
    for (const KilledCase& c : cases) {
        SCOPED_TRACE(c.name);
        UserFolders folders;
        folders.Put(folders.home + "/in.txt", privateText);
        folders.Put(folders.home + "/out.bmp", preciousBytes, 0644);
        RunOptions options;
        options.tracer = {"/usr/bin/strace",
                          "-f",
                          "-o",
                          "/dev/null",
                          "-e",
                          std::string("trace=") + c.calls,
                          "-e",
                          std::string("inject=") + c.calls + ":signal=SIGKILL"};
        std::vector<std::string> args{"-o", folders.home + "/out.bmp", folders.home + "/in.txt"};
        if (c.packed) {
            args.push_back("--lha");
        }
        const UserRun run = folders.Run(args, options);
        EXPECT_NE(run.exitCode, 0) << "killed";
        for (const std::string& name : Tree(folders.home)) {
            const std::string path = folders.home + "/" + name;
            if (name == "in.txt" || name == "out.bmp") {
                continue;
            }
            std::printf("left in the home folder: %s, mode %04o\n", name.c_str(), ModeOf(path));
            EXPECT_EQ(name.front(), '.') << "only a hidden copy of the new bitmap";
            EXPECT_EQ(ModeOf(path), 0600u) << name;
        }
        for (const std::string& name : Tree(folders.tmp)) {
            const std::string path = folders.tmp + "/" + name;
            std::printf("left under $TMPDIR: %s, mode %04o\n", name.c_str(), ModeOf(path));
            EXPECT_EQ(ModeOf(path), name.find('/') == std::string::npos ? 0700u : 0600u) << name;
        }
        EXPECT_EQ(ReadBytes(folders.home + "/in.txt"), privateText);
    }
}

}  // namespace

namespace {

// Another user's racer in a temporary folder: when the fresh vantrel-XXXXXX appears and the
// copy of standard input in it is closed, it renames the folder away and puts its own in its
// place, whose "stdin" is a link to the victim's private file.
class FolderSwapRacer {
  public:
    FolderSwapRacer(const std::string& root, const std::string& secret)
        : root(root), secret(secret), watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(watch, root.c_str(), IN_CREATE | IN_ONLYDIR);
        thread = std::thread([this] { Race(); });
    }
    ~FolderSwapRacer() {
        stop = true;
        thread.join();
        close(watch);
    }
    std::atomic<int> foldersSeen{0};
    std::atomic<int> swaps{0};

  private:
    void Race() {
        alignas(inotify_event) char events[4096];
        std::string fresh;
        while (!stop) {
            const ssize_t got = read(watch, events, sizeof events);
            if (got <= 0) {
                std::this_thread::yield();
                continue;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const std::string name = event->len > 0 ? event->name : "";
                if ((event->mask & IN_CREATE) != 0 && name.starts_with("vantrel-") &&
                    !name.ends_with(".away")) {
                    ++foldersSeen;
                    fresh = root + "/" + name;
                    inotify_add_watch(watch, fresh.c_str(), IN_CLOSE_WRITE);
                } else if ((event->mask & IN_CLOSE_WRITE) != 0 && name == "stdin" &&
                           !fresh.empty()) {
                    if (rename(fresh.c_str(), (fresh + ".away").c_str()) == 0 &&
                        mkdir(fresh.c_str(), 0777) == 0) {
                        symlink(secret.c_str(), (fresh + "/stdin").c_str());
                        (void)lchown((fresh + "/stdin").c_str(), otherUserUid, otherUserUid);
                        (void)chown(fresh.c_str(), otherUserUid, otherUserUid);
                        ++swaps;
                    }
                    fresh.clear();
                }
            }
        }
    }

    std::string root;
    std::string secret;
    int watch;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// A $TMPDIR that another user owns, or that anyone may write without the sticky bit, would let
// them swap the private folder for their own: such a $TMPDIR is passed over for /tmp, and the
// folder is held by its descriptor from the moment it is made.
TEST(UnprivilegedSafety, AnUnsafeTmpdirCannotSwapThePrivateFolder) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "another user's folder needs root to make";
    }
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
    } cases[] = {
        {"another user's sticky folder", otherUserUid, 01777},
        {"root's folder anyone may write, not sticky", 0, 0777},
    };
    constexpr int tries = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserFolders folders;
        const std::string unsafe = folders.root / "unsafe-tmp";
        mkdir(unsafe.c_str(), 0700);
        ASSERT_EQ(chown(unsafe.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(unsafe.c_str(), c.mode), 0);
        const std::vector<std::uint8_t> secret = BytesOf("alice's password: hunter2");
        const std::vector<std::uint8_t> piped = BytesOf("the public bytes alice pipes in");
        folders.Put(folders.home + "/secret.txt", secret, 0600);
        folders.Put(folders.home + "/piped.txt", piped, 0600);
        RunOptions options;
        options.env = {"TMPDIR=" + unsafe};
        options.standardInput = folders.home + "/piped.txt";
        int stolen = 0;
        int made = 0;
        {
            FolderSwapRacer racer(unsafe, folders.home + "/secret.txt");
            for (int attempt = 0; attempt < tries; ++attempt) {
                const std::string out = folders.home + "/out.bmp";
                std::remove(out.c_str());
                const UserRun run = folders.Run({"-", "--lha", "-o", out}, options);
                if (run.exitCode != 0) {
                    continue;
                }
                ++made;
                const std::string restored = folders.root / "restored";
                std::remove(restored.c_str());
                ASSERT_EQ(
                    Shell(VANTREL_CLI_PATH " -d -o " + restored + " " + out + " >/dev/null 2>&1"),
                    0);
                stolen += ReadBytes(restored) != piped;
            }
            std::printf("%s: the folder swapped in %d of %d runs (%d folders seen, %d swaps)\n",
                        c.name, stolen, tries, racer.foldersSeen.load(), racer.swaps.load());
            EXPECT_EQ(racer.foldersSeen.load(), 0) << "the private folder was made there";
        }
        EXPECT_EQ(made, tries);
        EXPECT_EQ(stolen, 0);
    }
}

}  // namespace

namespace {

// The protected-symlinks rule holds for every link an output path passes through, not only its
// last: another user's link in a sticky folder to the user's own folder is refused, and a
// racer that swaps its own folder there for such a link, over and over, never gets the file
// written through it, since the folder is held open from the moment it is reached.
TEST(UnprivilegedSafety, LinksToFoldersAreFollowedOnlyUnderTheRuleAndTheFolderIsHeld) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "another user's link needs root to make";
    }
    {
        SCOPED_TRACE("another user's link to the user's folder");
        UserFolders folders;
        folders.Put(folders.home + "/in.txt", privateText);
        folders.Put(folders.home + "/precious", preciousBytes);
        UserFolders::Link(folders.home, folders.shared + "/work", otherUserUid);
        const UserRun run = folders.Run({"in.txt", "-o", folders.shared + "/work/precious"});
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_NE(run.err.find("vantrel-cli: " + folders.shared + "/work: " + SystemReason(EACCES)),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ReadBytes(folders.home + "/precious"), preciousBytes);
    }
    {
        SCOPED_TRACE("the user's own link to their folder");
        UserFolders folders;
        folders.Put(folders.home + "/in.txt", privateText);
        UserFolders::Link(folders.home, folders.shared + "/mine", nobodyUid);
        const UserRun run = folders.Run({"in.txt", "-o", folders.shared + "/mine/out.bmp"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(IsBitmap(folders.home + "/out.bmp"));
    }

    UserFolders folders;
    folders.Put(folders.home + "/in.txt", privateText);
    folders.Put(folders.home + "/precious", preciousBytes);
    const std::string work = folders.shared + "/work";
    const std::string aside = folders.shared + "/work.real";
    mkdir(work.c_str(), 0777);
    chmod(work.c_str(), 0777);
    ASSERT_EQ(chown(work.c_str(), otherUserUid, otherUserUid), 0);
    std::atomic<bool> stop{false};
    std::thread racer([&] {
        // The racer's links are the other user's from the start, as a real attacker's are
        // (the file-system ids are the thread's own).
        setfsgid(otherUserUid);
        setfsuid(otherUserUid);
        while (!stop) {
            if (rename(work.c_str(), aside.c_str()) == 0) {
                if (symlink(folders.home.c_str(), work.c_str()) == 0) {
                    std::this_thread::yield();
                    unlink(work.c_str());
                }
                rename(aside.c_str(), work.c_str());
            }
            // Mostly the real folder, so that runs get past the check of the path.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    constexpr int tries = 40;
    int replaced = 0;
    int refused = 0;
    int written = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const UserRun run = folders.Run({"in.txt", "-o", work + "/precious"});
        const bool changed = ReadBytes(folders.home + "/precious") != preciousBytes;
        replaced += changed;
        refused += run.exitCode == 3;
        written += run.exitCode == 0;
        if (changed) {
            folders.Put(folders.home + "/precious", preciousBytes);
        }
    }
    stop = true;
    racer.join();
    std::printf(
        "folder swapped for a link: the user's file replaced in %d of %d runs "
        "(%d written into the other user's folder, %d refused)\n",
        replaced, tries, written, refused);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(written + refused, tries);
}

}  // namespace

namespace {

// A set over an older one in a shared sticky folder, while another user's racer creates a file
// of theirs (0666) under the name of the one new member the moment the first member is renamed
// into place: past the check, so the rename of that member fails. The set must still be all or
// nothing: the members renamed before it get their older files back.
TEST(UnprivilegedSafety, ASetStaysAllOrNothingWhenAnotherUserTakesAMembersNameMidway) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "another user's file needs root to make";
    }
    UserFolders folders;
    const std::string older = folders.shared + "/older.bin";
    const std::string newer = folders.shared + "/newer.bin";
    folders.Put(older, SeededBytes(6 * 2951 - 10, 21), 0644);
    folders.Put(newer, SeededBytes(7 * 2951 - 10, 22), 0644);
    const std::string output = folders.shared + "/x.bmp";
    constexpr int tries = 10;
    int mixed = 0;
    int taken = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        SCOPED_TRACE(attempt);
        for (const std::string& name : Tree(folders.shared)) {
            if (name.starts_with("x-") || name.starts_with(".x-")) {
                std::remove((folders.shared + "/" + name).c_str());
            }
        }
        ASSERT_EQ(folders.Run({"--split", "-o", output, older}).exitCode, 0);
        std::vector<std::vector<std::uint8_t>> before;
        for (int position = 1; position <= 6; ++position) {
            before.push_back(
                ReadBytes(folders.shared + "/x-0" + std::to_string(position) + ".bmp"));
        }
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(inotify_add_watch(watch, folders.shared.c_str(), IN_MOVED_TO), 0);
        std::atomic<bool> stop{false};
        std::atomic<bool> took{false};
        std::thread racer([&] {
            setfsgid(otherUserUid);
            setfsuid(otherUserUid);
            alignas(inotify_event) char events[4096];
            while (!stop) {
                if (read(watch, events, sizeof events) > 0) {
                    const int fd = open((folders.shared + "/x-07.bmp").c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                    if (fd >= 0) {
                        fchmod(fd, 0666);
                        close(fd);
                        took = true;
                    }
                    return;
                }
                std::this_thread::yield();
            }
        });
        const UserRun run = folders.Run({"--split", "-o", output, newer});
        stop = true;
        racer.join();
        close(watch);
        taken += took;
        int replaced = 0;
        for (int position = 1; position <= 6; ++position) {
            replaced += ReadBytes(folders.shared + "/x-0" + std::to_string(position) + ".bmp") !=
                        before[static_cast<std::size_t>(position - 1)];
        }
        // Either the whole new set, or the older set as it was.
        const bool whole = run.exitCode == 0 && replaced == 6;
        const bool untouched = run.exitCode == 3 && replaced == 0;
        mixed += !whole && !untouched;
        for (const std::string& name : Tree(folders.shared)) {
            EXPECT_FALSE(name.starts_with(".x-")) << "left: " << name;
        }
    }
    std::printf(
        "another user's file taking a member's name midway: a mixed set in %d of %d "
        "runs (the name taken in %d)\n",
        mixed, tries, taken);
    EXPECT_EQ(mixed, 0);
}

}  // namespace
