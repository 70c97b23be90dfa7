/*
 * Starts a program with posix_spawn, gathers its two output streams through pipes and turns its
 * end into a ProgramRun. The argument and environment strings are built first, since the spawn
 * gets only pointers into them. Once the child runs, the parent closes its own write ends, drains
 * both pipes with poll and only then waits. Waiting first could hang on a child blocked by a full
 * pipe, and a write end kept open here would hold back the end of file that stops the reading.
 */
#include "child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

extern char** environ;

namespace {

// Owns both descriptors of one pipe. An end of -1 is closed or was never opened, so an end closed
// early is not closed again by the destructor; a copy would break that, hence none.
class Pipe {
  public:
    Pipe() {
        // Close-on-exec keeps these descriptors out of the started program, which gets just the
        // duplicates dup2 makes on 1 and 2, as those do not carry the flag.
        if (pipe2(ends, O_CLOEXEC) != 0) {
            ends[0] = ends[1] = -1;
        }
    }
    ~Pipe() {
        CloseReading();
        CloseWriting();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool Open() const { return ends[0] >= 0; }
    int Reading() const { return ends[0]; }
    int Writing() const { return ends[1]; }
    void CloseReading() { Close(ends[0]); }
    void CloseWriting() { Close(ends[1]); }

  private:
    static void Close(int& end) {
        if (end >= 0) {
            close(end);
            end = -1;
        }
    }
    int ends[2];
};

// Reads both pipes to their ends, whichever has something first.
void ReadBoth(Pipe& out, std::string& output, Pipe& err, std::string& errors) {
    struct Stream {
        Pipe& pipe;
        std::string& text;
        bool open = true;
    } streams[] = {{out, output}, {err, errors}};
    while (streams[0].open || streams[1].open) {
        pollfd polled[2];
        nfds_t count = 0;
        Stream* order[2];
        for (Stream& stream : streams) {
            if (stream.open) {
                polled[count] = {stream.pipe.Reading(), POLLIN, 0};
                // Maps the compact poll array back to its stream: once standard output has ended,
                // polled[0] belongs to standard error.
                order[count++] = &stream;
            }
        }
        if (poll(polled, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // Any event leads to a read, not just POLLIN: a hang-up without data must reach the
            // read that returns 0 and closes the stream.
            if (polled[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(polled[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                order[i]->text.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                order[i]->open = false;
            }
        }
    }
}

// The process's environment with `settings` in place of the variables they name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view entry(*variable);
        // An entry without '=' counts as a name in full. With the setting "LANG=C", an inherited
        // "LANG=de" gives the name "LANG" and is dropped.
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& setting : settings) {
            replaced = replaced || std::string_view(setting).substr(0, setting.find('=')) == name;
        }
        if (!replaced) {
            variables.emplace_back(entry);
        }
    }
    variables.insert(variables.end(), settings.begin(), settings.end());
    return variables;
}

// The pointers stay valid only while `words` lives unchanged; the closing null marks the end of
// the list for posix_spawn.
std::vector<char*> PointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramRun RunChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& settings) {
    ProgramRun run;
    Pipe out;
    Pipe err;
    if (!out.Open() || !err.Open()) {
        run.failure = std::strerror(errno);
        return run;
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = PointersTo(words);
    std::vector<std::string> variables = EnvironmentWith(settings);
    std::vector<char*> envp = PointersTo(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.Writing(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.Writing(), STDERR_FILENO);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawn returns its error number, so errno is not consulted here.
        run.failure = std::strerror(spawned);
        return run;
    }
    run.started = true;
    out.CloseWriting();
    err.CloseWriting();
    ReadBoth(out, run.output, err, run.errors);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return run;
        }
    }
    // Exit statuses run from 0 to 255, so -1 cannot be confused with one.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
