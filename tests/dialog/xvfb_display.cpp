/*
 * Runs Xvfb as a child process and learns its display number through a pipe. Start forks, the
 * child becomes the server with the pipe's write end as -displayfd, and the parent reads up to the
 * newline to build the name. The destructor stops the child and collects it.
 */
#include "xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr int startTimeoutMs = 20000;

}  // namespace

bool XvfbDisplay::Start(int width, int height) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        std::perror("pipe");
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string displayFd = std::to_string(pipeFds[1]);
    m_pid = fork();
    if (m_pid < 0) {
        std::perror("fork");
        return false;
    }
    if (m_pid == 0) {
        // The server ends with the test, even one killed by a timeout.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(pipeFds[0]);
        // The server's chatter would bury the test output.
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent held this end open, a server that died early would give no end of file, and
    // the read loop would wait out its whole timeout.
    close(pipeFds[1]);

    // The server writes its display number and a newline once it accepts clients.
    std::string number;
    pollfd readable{pipeFds[0], POLLIN, 0};
    while (number.empty() || number.back() != '\n') {
        if (poll(&readable, 1, startTimeoutMs) <= 0) {
            break;
        }
        char c;
        if (read(pipeFds[0], &c, 1) != 1) {
            break;
        }
        number += c;
    }
    close(pipeFds[0]);
    // At least one digit and the newline are needed: "99\n" becomes ":99".
    if (number.size() < 2 || number.back() != '\n') {
        std::fprintf(stderr, "Xvfb did not report a display\n");
        return false;
    }
    number.pop_back();
    m_name = ":" + number;
    return true;
}

XvfbDisplay::~XvfbDisplay() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}
