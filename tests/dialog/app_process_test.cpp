// The program itself on the test display: it starts into its dialog whatever
// its command line holds, and ends with status 0 however the dialog is closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdio>
#include <string>
#include <thread>

#include "ui_test_support.h"

namespace {

// Output of a command line, without the trailing newline.
std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output;
}

class Program {
  public:
    // Starts the program with `arguments` after its name; its stderr goes to `errorLog`.
    Program(const std::vector<std::string>& arguments, const std::string& errorLog) {
        std::vector<std::string> words{ProgramPath()};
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
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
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
    unsigned long Window() const {
        const std::string id =
            CommandOutput("timeout 20 xdotool search --sync --onlyvisible --pid " +
                          std::to_string(m_pid) + " --name '^Vantrel$' | head -1");
        return id.empty() ? 0 : std::stoul(id);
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

    bool started() const { return m_pid > 0; }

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
        return [key](unsigned long window) {
            CommandOutput("xdotool windowfocus --sync " + std::to_string(window) + " key " + key);
        };
    };
    const CloseCase cases[] = {
        {"Escape", {}, keys("Escape")},
        {"終了(&X) by Alt+X", {}, keys("alt+x")},
        {"close box", {}, RequestWindowClose},
        {"arguments ignored", {"--help", "/no/such/input.bin", "-l", "H"}, keys("Escape")},
    };
    TempDir temp;
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string errorLog = temp / "stderr.txt";
        Program program(c.arguments, errorLog);
        ASSERT_TRUE(program.started());
        const unsigned long window = program.Window();
        ASSERT_NE(window, 0u) << "no dialog appeared";
        c.close(window);
        EXPECT_EQ(program.WaitForExit(), 0);
        const std::vector<std::uint8_t> log = ReadBytes(errorLog);
        EXPECT_EQ(std::string(log.begin(), log.end()), "") << "the program complained";
    }
}

}  // namespace
