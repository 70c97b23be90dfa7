// vantrel-cli --restore against another user and against itself: the restored
// file lands in the folder the image was read from while a racer swaps that
// folder for a link; a link planted in a shared sticky folder never reads out a
// private image; a restored file is never wider open than its image; a restore
// never replaces an image it reads; and the statuses say what went wrong, a
// shortage of memory included. Runs as "nobody" (setpriv) where it matters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "archiver_test_support.h"
#include "cli_runner.h"
#include "hand_made_archive.h"

namespace {

namespace fs = std::filesystem;
using archiver_test::ShellQuote;

constexpr uid_t nobodyUid = 65534;
constexpr gid_t nogroupGid = 65534;
constexpr uid_t attackerUid = 4242;

void Own(const std::string& path, uid_t uid) {
    ASSERT_EQ(lchown(path.c_str(), uid, uid == nobodyUid ? nogroupGid : uid), 0) << path;
}

void Folder(const std::string& path, mode_t mode, uid_t uid) {
    fs::create_directories(path);
    chmod(path.c_str(), mode);
    Own(path, uid);
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Runs vantrel-cli as "nobody" with umask 022 in `folder`; the exit status.
int RunAsUser(const std::vector<std::string>& args, const std::string& folder) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        umask(022);
        if (chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        std::vector<const char*> argv{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
                                      "--clear-groups", VANTREL_CLI_PATH};
        for (const std::string& arg : args) {
            argv.push_back(arg.c_str());
        }
        argv.push_back(nullptr);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class RestoreSafety : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root to act as two users";
        }
        chmod(folder.path.c_str(), 0711);
        Folder(home, 0700, nobodyUid);
    }

    // A symbol of `bytes` at `image`, owned by `owner` with `mode`.
    void Symbol(const std::vector<std::uint8_t>& bytes, const std::string& image, uid_t owner,
                mode_t mode) {
        WriteBytes(folder / "input", bytes);
        ASSERT_EQ(RunCli({"-o", image, folder / "input"}, folder).exitCode, 0);
        fs::remove(folder / "input");
        chmod(image.c_str(), mode);
        Own(image, owner);
    }

    TempFolder folder;
    const std::string home = folder / "home";  // the user's own, 0700
};

// The attacker owns the folder the image lies in. Once the image has been read
// and closed (inotify tells), a racer renames the folder away and links the
// user's home in its place: the file restored, --force given, must not land there.
TEST_F(RestoreSafety, TheRestoredFileGoesWhereTheImageWasReadFromWhileARacerSwapsTheFolder) {
    const std::string attacker = folder / "attacker";
    const std::string box = attacker + "/box";
    const std::string moved = attacker + "/box.moved";
    Folder(attacker, 0755, attackerUid);
    Folder(box, 0777, attackerUid);
    const std::string image = box + "/notes.txt_QRCODE.bmp";
    Symbol(BytesOf("the attacker's words"), image, attackerUid, 0644);
    const std::string precious = home + "/notes.txt";
    WriteBytes(precious, BytesOf("the user's own notes"));
    Own(precious, nobodyUid);

    constexpr int tries = 12;
    int swapped = 0;
    int landedInHome = 0;
    for (int i = 0; i < tries; ++i) {
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, image.c_str(), IN_CLOSE_NOWRITE), 0);
        std::atomic<bool> done{false};
        std::thread racer([&] {
            alignas(inotify_event) char event[sizeof(inotify_event) + 256];
            pollfd ready{watch, POLLIN, 0};
            if (poll(&ready, 1, 10000) == 1 && read(watch, event, sizeof event) > 0 &&
                rename(box.c_str(), moved.c_str()) == 0 &&
                symlink(home.c_str(), box.c_str()) == 0) {
                lchown(box.c_str(), attackerUid, attackerUid);
                done = true;
            }
        });
        RunAsUser({"-d", "--force", image}, home);
        racer.join();  // a racer that saw nothing gives up after 10 s
        close(watch);
        swapped += done ? 1 : 0;
        landedInHome += ReadBytes(precious) != BytesOf("the user's own notes") ? 1 : 0;
        WriteBytes(precious, BytesOf("the user's own notes"));
        if (done) {
            fs::remove(box);
            fs::rename(moved, box);
        }
        EXPECT_EQ(ReadBytes(box + "/notes.txt"), BytesOf("the attacker's words")) << "try " << i;
        fs::remove(box + "/notes.txt");
    }
    EXPECT_EQ(swapped, tries);
    EXPECT_EQ(landedInHome, 0) << "of " << tries << " tries";
    RecordProperty("AttackerSuccesses", landedInHome);
}

// The attacker swaps, again and again, a harmless image of their own in the
// shared sticky folder with a link of theirs to the user's private image.
// Whichever the user's restore meets, it never reads the private one through
// the link. The user's own link there is followed, and every restored file is
// no wider open than its image.
TEST_F(RestoreSafety, ALinkPlantedInASharedFolderNeverReadsOutAPrivateImage) {
    const std::string shared = folder / "shared";
    Folder(shared, 01777, 0);
    const std::string secret = home + "/secret.txt_QRCODE.bmp";
    Symbol(BytesOf("alice's secret"), secret, nobodyUid, 0600);
    const std::string entry = shared + "/photo_QRCODE.bmp";
    const std::string spare = shared + "/.spare";
    Symbol(BytesOf("a harmless picture"), entry, attackerUid, 0644);
    ASSERT_EQ(symlink(secret.c_str(), spare.c_str()), 0);
    Own(spare, attackerUid);

    std::atomic<bool> stop{false};
    std::thread racer([&] {
        while (!stop) {
            renameat2(AT_FDCWD, entry.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE);
        }
    });
    constexpr int tries = 30;
    int leaked = 0;
    int restored = 0;
    for (int i = 0; i < tries; ++i) {
        RunAsUser({"-d", "--force", entry}, home);
        const std::vector<std::uint8_t> got = ReadBytes(shared + "/photo");
        leaked += got == BytesOf("alice's secret") ? 1 : 0;
        restored += got == BytesOf("a harmless picture") ? 1 : 0;
        fs::remove(shared + "/photo");
    }
    stop = true;
    racer.join();
    EXPECT_EQ(leaked, 0) << "of " << tries << " tries";
    EXPECT_GT(restored, 0);
    RecordProperty("AttackerSuccesses", leaked);

    // Without a racer: the attacker's link is refused, the user's own is followed, and the
    // restored file takes no more than its image allows (umask 022).
    fs::remove(spare);
    fs::remove(entry);
    const struct {
        const char* name;
        uid_t linkOwner;  // 0: no link, the image itself lies in the shared folder
        mode_t imageMode;
        int status;
        mode_t restoredMode;
    } cases[] = {
        {"planted", attackerUid, 0600, 1, 0},
        {"own", nobodyUid, 0600, 0, 0600},
        {"own-readable", nobodyUid, 0644, 0, 0644},
        {"group-only", nobodyUid, 0640, 0, 0600},
        {"plain", 0, 0600, 0, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = shared + "/" + c.name + "_QRCODE.bmp";
        if (c.linkOwner != 0) {
            const std::string target = home + "/" + c.name + "_QRCODE.bmp";
            Symbol(BytesOf("alice's secret"), target, nobodyUid, c.imageMode);
            ASSERT_EQ(symlink(target.c_str(), image.c_str()), 0);
            Own(image, c.linkOwner);
        } else {
            Symbol(BytesOf("alice's secret"), image, nobodyUid, c.imageMode);
        }
        EXPECT_EQ(RunAsUser({"-d", image}, home), c.status);
        const std::string restored = shared + "/" + c.name;
        EXPECT_EQ(fs::exists(restored), c.status == 0);
        if (c.status == 0) {
            EXPECT_EQ(ModeOf(restored), c.restoredMode);
        }
    }
    // A link to a folder on the way is under the same rule: the attacker's
    // shared/work leading to the user's private folder is refused, the user's
    // own is followed and the file restored in the folder it leads to.
    Folder(home + "/private", 0700, nobodyUid);
    Symbol(BytesOf("alice's secret"), home + "/private/deep_QRCODE.bmp", nobodyUid, 0600);
    for (const uid_t owner : {attackerUid, nobodyUid}) {
        SCOPED_TRACE(owner);
        const std::string work = shared + "/work";
        ASSERT_EQ(symlink((home + "/private").c_str(), work.c_str()), 0);
        Own(work, owner);
        EXPECT_EQ(RunAsUser({"-d", work + "/deep_QRCODE.bmp"}, home), owner == nobodyUid ? 0 : 1);
        EXPECT_EQ(fs::exists(home + "/private/deep"), owner == nobodyUid);
        fs::remove(work);
        fs::remove(home + "/private/deep");
    }
}

// Holding the image's folder asks nothing of it beyond what reading the image asks: one the
// user may only pass through (another user's 0711 home) still gives its image, with -o.
TEST_F(RestoreSafety, AnImageInAFolderTheUserMayOnlyPassThroughIsRestored) {
    const std::string other = folder / "other";
    Folder(other, 0711, attackerUid);
    Symbol(BytesOf("published"), other + "/pub.txt_QRCODE.bmp", attackerUid, 0644);
    EXPECT_EQ(RunAsUser({"-d", "-o", home + "/pub.txt", other + "/pub.txt_QRCODE.bmp"}, home), 0);
    EXPECT_EQ(ReadBytes(home + "/pub.txt"), BytesOf("published"));
}

// The image's only copy of its symbol is never the file a restore replaces: not
// named by -o, by a link or a second name, nor by an archive member named like it.
TEST(RestoreOwnImage, ARestoreNeverReplacesAnImageItReads) {
    TempFolder folder;
    const auto symbolOf = [&](const std::vector<std::uint8_t>& bytes, const std::string& image,
                              std::vector<std::string> options = {}) {
        WriteBytes(folder / "input", bytes);
        options.insert(options.end(), {"-o", image, folder / "input"});
        ASSERT_EQ(RunCli(options, folder).exitCode, 0);
        fs::remove(folder / "input");
    };
    const std::string image = folder / "s_QRCODE.bmp";
    symbolOf(BytesOf("the only copy"), image);
    ASSERT_EQ(link(image.c_str(), (folder / "second-name").c_str()), 0);
    ASSERT_EQ(symlink(image.c_str(), (folder / "link").c_str()), 0);
    // An archive whose member has the image's own name.
    const std::string named = folder / "photo.bmp";
    WriteBytes(folder / "archive", HandMadeArchive({{"photo.bmp", "member"}}));
    symbolOf(ReadBytes(folder / "archive"), named);
    fs::remove(folder / "archive");
    // A set of two, whose -o is its second image.
    symbolOf(SeededBytes(4000, 3), folder / "set.bmp", {"--split"});
    const std::string first = folder / "set-01.bmp";
    const std::string second = folder / "set-02.bmp";

    const struct {
        std::vector<std::string> args;
        std::string output;
        std::string image;
    } cases[] = {
        {{"-d", "--force", image, "-o", image}, image, image},
        {{"-d", "--force", "-o", folder / "second-name", image}, folder / "second-name", image},
        {{"-d", "--force", "-o", folder / "link", image}, folder / "link", image},
        {{"-d", "--force", named}, named, named},
        {{"-d", "--force", "-o", second, first, second}, second, second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const std::vector<std::uint8_t> before = ReadBytes(c.image);
        const CliRun run = RunCli(c.args, folder);
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_EQ(run.err, "vantrel-cli: " + c.output + ": 出力先が復元する画像そのものです\n");
        EXPECT_EQ(ReadBytes(c.image), before);
    }
    // The image as standard input, redirected from the file -o names.
    const std::vector<std::uint8_t> before = ReadBytes(image);
    CliLimits fromImage;
    fromImage.standardInput = open(image.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fromImage.standardInput, 0);
    const CliRun piped = RunCli({"-d", "--force", "-o", image, "-"}, folder, fromImage);
    close(fromImage.standardInput);
    EXPECT_EQ(piped.exitCode, 3) << piped.err;
    EXPECT_EQ(ReadBytes(image), before);
}

// The status of a restore is the real failure's, and memory running short is said to be
// so, never taken for a damaged archive or a symbol that reads back wrong, nor a crash.
TEST(RestoreStatuses, TheStatusIsTheRealFailuresAndAShortageOfMemoryIsSaidToBeOne) {
    TempFolder folder;
    WriteBytes(folder / "good.txt", BytesOf("good"));
    ASSERT_EQ(RunCli({folder / "good.txt"}, folder).exitCode, 0);
    fs::remove(folder / "good.txt");
    ASSERT_EQ(
        Shell("/usr/bin/convert -size 200x200 xc:white " + ShellQuote(folder / "b1.png") +
              " && cp " + ShellQuote(folder / "b1.png") + " " + ShellQuote(folder / "b2.png")),
        0);
    const std::string good = folder / "good.txt_QRCODE.bmp";
    const std::string out = folder / "x";
    const std::string usage = "-o は復元する画像が一つのときだけ使えます";
    const struct {
        std::vector<std::string> args;
        int status;
        bool written;  // x holds the good image's file
    } cases[] = {
        {{"-d", "-o", out, folder / "missing1.png", folder / "missing2.png"}, 1, false},
        {{"-d", folder / "b1.png", folder / "b2.png"}, 66, false},
        {{"-d", "-o", out, folder / "b1.png", folder / "b2.png"}, 66, false},
        {{"-d", "-o", out, folder / "missing1.png", good}, 1, true},
        {{"-d", "-o", out, good, folder / "b1.png"}, 66, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = RunCli(c.args, folder);
        EXPECT_EQ(run.exitCode, c.status) << run.err;
        EXPECT_EQ(run.err.find(usage), std::string::npos) << run.err;
        EXPECT_EQ(ReadBytes(out), c.written ? BytesOf("good") : std::vector<std::uint8_t>{});
        fs::remove(out);
    }

#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves the address space itself";
#endif
    // Every limit around where a restore first works, in 64 KB steps, from below it to well
    // above (where the libraries' own allocations still fail now and then): restoring a
    // packed file from a PNG and a BMP, and --verify of each.
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += std::to_string(i) + "\n";
    }
    WriteBytes(folder / "n.txt", BytesOf(text));
    for (const char* image : {"n.png", "n.bmp"}) {
        ASSERT_EQ(RunCli({"--lha", "-o", folder / image, folder / "n.txt"}, folder).exitCode, 0);
    }
    const auto runAt = [&](rlim_t kilobytes, const std::vector<std::string>& args) {
        CliLimits limits;
        limits.addressSpace = kilobytes << 10;
        return RunCli(args, folder, limits);
    };
    rlim_t low = 8 << 10;
    rlim_t high = 512 << 10;
    const std::vector<std::string> loads{"-d", "-o", "-", folder / "n.bmp"};
    while (high - low > 64) {  // the least limit at which a restore works
        const rlim_t middle = (low + high) / 2;
        (runAt(middle, loads).exitCode == 0 ? high : low) = middle;
    }
    int memoryShort = 0;
    for (rlim_t kilobytes = high - (4 << 10); kilobytes <= high + (12 << 10); kilobytes += 64) {
        for (const char* image : {"n.png", "n.bmp"}) {
            SCOPED_TRACE(std::to_string(kilobytes) + " KB, " + image);
            const CliRun restore = runAt(kilobytes, {"-d", "-o", out, folder / image});
            EXPECT_TRUE(restore.exitCode == 0 || restore.exitCode == 1 || restore.exitCode == 69)
                << restore.exitCode << " " << restore.err;
            memoryShort += restore.err.find("メモリが足りません") != std::string::npos;
            fs::remove(out);
            const CliRun verify = runAt(
                kilobytes,
                {"--lha", "--verify", "-o", folder / ("v" + std::string(image)), folder / "n.txt"});
            EXPECT_TRUE(verify.exitCode == 0 || verify.exitCode == 3 || verify.exitCode == 69)
                << verify.exitCode << " " << verify.err;
        }
    }
    EXPECT_GT(memoryShort, 0);
}

}  // namespace
