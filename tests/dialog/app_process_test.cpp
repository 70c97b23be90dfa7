// The program itself on the test display: it starts into its dialog, with the
// file of its command line chosen, ends with status 0 however the dialog is
// closed, and says in one line when it has no display or a wrong command line.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "ui_test_support.h"

namespace {

void PressKey(unsigned long window, const std::string& key) {
    CommandOutput("xdotool windowfocus --sync " + std::to_string(window) + " key " + key);
}

class Program {
  public:
    // Starts the program with `arguments` after its name, through `runner`
    // (a command that runs the rest of its command line) when one is given;
    // its stderr goes to `errorLog`.
    Program(const std::vector<std::string>& arguments, const std::string& errorLog,
            const std::vector<std::string>& runner = {}) {
        std::vector<std::string> words = runner;
        words.push_back(ProgramPath());
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Program() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The program's dialog window once it is on the screen, or 0.
    unsigned long Window() const { return WindowNamed("^Vantrel$"); }

    // The program's visible window whose name matches `pattern` once there is one, or 0.
    unsigned long WindowNamed(const std::string& pattern) const {
        const std::string id =
            CommandOutput("timeout 20 xdotool search --sync --onlyvisible --pid " +
                          std::to_string(m_pid) + " --name '" + pattern + "' | head -1");
        return id.empty() ? 0 : std::stoul(id);
    }

    // The visible, named window of the program other than `dialog` once there is one
    // (a chooser or a message box), or 0.
    unsigned long OtherWindow(unsigned long dialog) const {
        for (int i = 0; i < 200; ++i) {
            const std::string ids = CommandOutput("xdotool search --onlyvisible --pid " +
                                                  std::to_string(m_pid) + " --name '.+'");
            std::size_t start = 0;
            while (start < ids.size()) {
                const std::size_t end = std::min(ids.find('\n', start), ids.size());
                const unsigned long id = std::stoul(ids.substr(start, end - start));
                if (id != dialog) {
                    return id;
                }
                start = end + 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    // The exit status, or -1 when the program did not end normally in time.
    int WaitForExit() {
        for (int i = 0; i < 400; ++i) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    bool Started() const { return m_pid > 0; }

  private:
    pid_t m_pid = -1;
};

TEST(DialogApp, EndsWithStatusZeroHoweverTheDialogCloses) {
    struct CloseCase {
        const char* what;
        std::vector<std::string> arguments;  // read by nobody
        std::function<void(unsigned long)> close;
    };
    const auto keys = [](const char* key) {
        return [key](unsigned long window) { PressKey(window, key); };
    };
    const CloseCase cases[] = {
        {"Escape", {}, keys("Escape")},
        {"終了(&X) by Alt+X", {}, keys("alt+x")},
        {"close box", {}, RequestWindowClose},
        {"a missing file", {"/no/such/input.bin"}, keys("Escape")},
    };
    TempDir temp;
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string errorLog = temp / "stderr.txt";
        Program program(c.arguments, errorLog);
        ASSERT_TRUE(program.Started());
        const unsigned long window = program.Window();
        ASSERT_NE(window, 0u) << "no dialog appeared";
        c.close(window);
        EXPECT_EQ(program.WaitForExit(), 0);
        const std::vector<std::uint8_t> log = ReadBytes(errorLog);
        EXPECT_EQ(std::string(log.begin(), log.end()), "") << "the program complained";
    }
}

// "Open with" from a file manager: the file is chosen at start, so generating
// at once saves its symbol beside it under the name the save dialog offers,
// wherever the program was started from.
TEST(DialogApp, GeneratesForTheFileOfItsCommandLine) {
    TempDir temp;
    std::filesystem::create_directories(temp.Path() / "input");
    std::filesystem::create_directories(temp.Path() / "elsewhere");
    const std::string input = temp / "input/hundred.bin";
    WriteBytes(input, SeededBytes(100, 21));
    const std::filesystem::path startFolder = std::filesystem::current_path();
    std::filesystem::current_path(temp.Path() / "elsewhere");
    Program program({input}, temp / "stderr.txt");
    std::filesystem::current_path(startFolder);
    ASSERT_TRUE(program.Started());

    const unsigned long window = program.Window();
    ASSERT_NE(window, 0u) << "no dialog appeared";
    PressKey(window, "alt+m");
    const unsigned long chooser = program.OtherWindow(window);
    ASSERT_NE(chooser, 0u) << "no save dialog appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // let it settle
    PressKey(chooser, "Return");
    const std::string symbol = temp / "input/hundred.bin_QRCODE.bmp";
    EXPECT_TRUE(PollUntil([&] { return std::filesystem::exists(symbol); }));
    const unsigned long result = program.OtherWindow(window);  // the closing message
    ASSERT_NE(result, 0u);
    PressKey(result, "Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PressKey(window, "Escape");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path() / "elsewhere"));
}

// Root reads every file, so the program runs as an ordinary user here: a file
// it cannot read is not chosen, and generating then asks for a file first
// instead of offering a save dialog.
TEST(DialogApp, AFileItCannotReadIsNotChosen) {
    TempDir temp;
    const std::string secret = temp / "secret.bin";
    WriteBytes(secret, SeededBytes(100, 22));
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                               "--clear-groups"};
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the program as another user";
    }
    Program program({secret}, temp / "stderr.txt", asNobody);
    ASSERT_TRUE(program.Started());
    const unsigned long window = program.Window();
    ASSERT_NE(window, 0u) << "no dialog appeared";
    PressKey(window, "alt+m");
    const unsigned long next = program.OtherWindow(window);
    ASSERT_NE(next, 0u);
    EXPECT_EQ(CommandOutput("xdotool getwindowname " + std::to_string(next)), "警告");
    PressKey(next, "Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PressKey(window, "Escape");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST(DialogApp, SaysInOneLineWhatKeepsItFromStarting) {
    struct RefusalCase {
        const char* what;
        std::string command;
        std::string output;  // standard error, then the exit status
    };
    std::string program = ProgramPath();
    program.insert(program.begin(), '\'');
    program.push_back('\'');
    const RefusalCase cases[] = {
        {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY " + program,
         "vantrel: ディスプレイを開けません (DISPLAY が設定されていません)\nstatus 1"},
        {"a display that is not there", "env DISPLAY=:4093 " + program,
         "vantrel: ディスプレイ :4093 を開けません\nstatus 1"},
        {"two files", program + " one.bin two.bin", "使い方: vantrel [ファイル]\nstatus 2"},
        {"an unknown option", program + " -x", "使い方: vantrel [ファイル]\nstatus 2"},
        {"--help with a file", program + " --help one.bin", "使い方: vantrel [ファイル]\nstatus 2"},
        {"--restore with an option", program + " --restore -f a.png",
         "使い方: vantrel [ファイル]\nstatus 2"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The first line on standard error, and the exit status.
        std::string command = "(";
        command += c.command + " 2>&1 >/dev/null; echo status $?) | sed -n '1p;$p'";
        EXPECT_EQ(CommandOutput(command), c.output);
    }
}

// --help needs no display: the usage goes to standard output, naming both
// ways to start the program, and nothing to standard error.
TEST(DialogApp, HelpPrintsTheUsageOnStandardOutput) {
    const std::string program = "env -u DISPLAY -u WAYLAND_DISPLAY '" + ProgramPath() + "' --help";
    const std::string usage = CommandOutput(program + " 2>/dev/null; echo status $?");
    EXPECT_EQ(usage.substr(0, usage.find('\n')), "使い方: vantrel [ファイル]");
    EXPECT_NE(usage.find("vantrel --restore [画像...]"), std::string::npos) << usage;
    EXPECT_EQ(usage.substr(usage.rfind('\n') + 1), "status 0");
    EXPECT_EQ(CommandOutput(program + " 2>&1 >/dev/null"), "");
}

std::string CliPath() {
    return (std::filesystem::path(ProgramPath()).parent_path() / "vantrel-cli").string();
}

// The desktop's restore ("Open with" on an image): the file comes back beside
// the image, whatever folder the program starts in, and one box says how it
// went; closing it ends the program with the tool's exit status. What the user
// had is never replaced.
TEST(DialogApp, RestoresTheImagesItIsOpenedWithAndShowsOneBox) {
    struct RestoreCase {
        const char* what;
        const char* image;         // made in the folder before the run
        const char* existingFile;  // "notes.bin" holds other bytes before the run, or null
        int status;
    };
    const RestoreCase cases[] = {
        {"a symbol of the tool", "notes.bin_QRCODE.bmp", nullptr, 0},
        {"a PNG symbol", "notes.bin_QRCODE.png", nullptr, 0},
        {"a picture without a symbol", "blank.png", nullptr, 66},
        {"the file is there already", "notes.bin_QRCODE.bmp", "notes.bin", 73},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        std::filesystem::create_directories(temp.Path() / "images");
        std::filesystem::create_directories(temp.Path() / "elsewhere");
        const std::vector<std::uint8_t> contents = SeededBytes(700, 23);
        const std::string original = temp / "notes.bin";
        WriteBytes(original, contents);
        const std::string image = temp / (std::string("images/") + c.image);
        std::string made = "'";
        if (std::string(c.image) == "blank.png") {
            made = "/usr/bin/convert -size 120x120 xc:white '" + image + "'";
        } else {
            made += CliPath() + "' '" + original + "' -o '" + image + "' >/dev/null";
        }
        ASSERT_EQ(CommandOutput(made + " 2>&1; echo $?"), "0");
        const std::string restored = temp / "images/notes.bin";
        const std::vector<std::uint8_t> other = SeededBytes(50, 24);
        if (c.existingFile != nullptr) {
            WriteBytes(restored, other);
        }

        const std::filesystem::path startFolder = std::filesystem::current_path();
        std::filesystem::current_path(temp.Path() / "elsewhere");
        Program program({"--restore", image}, temp / "stderr.txt");
        std::filesystem::current_path(startFolder);
        ASSERT_TRUE(program.Started());
        const unsigned long box = program.WindowNamed("^Vantrel 復元$");
        ASSERT_NE(box, 0u) << "no message box appeared";
        PressKey(box, "Return");
        EXPECT_EQ(program.WaitForExit(), c.status);
        if (c.existingFile != nullptr) {
            EXPECT_EQ(ReadBytes(restored), other) << "the user's file was replaced";
        } else if (c.status == 0) {
            EXPECT_EQ(ReadBytes(restored), contents);
        } else {
            EXPECT_FALSE(std::filesystem::exists(restored));
        }
        EXPECT_TRUE(std::filesystem::is_empty(temp.Path() / "elsewhere"));
    }
}

// From the launcher's menu no image is given: a chooser asks for one, and
// cancelling it ends the program with nothing done.
TEST(DialogApp, RestoreWithoutImagesAsksForOne) {
    TempDir temp;
    Program program({"--restore"}, temp / "stderr.txt");
    ASSERT_TRUE(program.Started());
    const unsigned long chooser = program.WindowNamed("^ファイルを開く$");
    ASSERT_NE(chooser, 0u) << "no chooser appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // let it settle
    PressKey(chooser, "Escape");
    EXPECT_EQ(program.WaitForExit(), 0);
}

}  // namespace
