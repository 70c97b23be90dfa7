/*
 * Runs a search in a forked child, so that a deadline can end it by killing the process wherever
 * the search happens to be. The child writes its outcome, or the cause of its failure, as bytes
 * into a pipe and exits; the parent gathers them until the pipe ends or time runs out, reaps the
 * child and parses them. Nothing else the work changes in memory reaches the caller. The writing
 * and parsing functions must therefore stay in step, field for field.
 */
#include "bounded_search.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "translated_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Low byte first whatever the machine's order: 300 goes out as 44, 1, 0, 0, and Reader::Get shifts
// the bytes back the same way.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void Put(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// The outcome as the child hands it over: count, then each symbol's index,
// size, id, bytes, version and level, then the unread count and whether the
// search stopped.
std::vector<std::uint8_t> Serialised(const SearchOutcome& outcome) {
    std::vector<std::uint8_t> out;
    // The leading 1 marks a success, against the 0 of SerialisedFailure; Parse reads it first to
    // choose the layout that follows.
    Put(out, 1u);
    Put(out, static_cast<std::uint32_t>(outcome.symbols.size()));
    for (const FoundSymbol& s : outcome.symbols) {
        Put(out, static_cast<std::uint32_t>(s.sequenceIndex));
        Put(out, static_cast<std::uint32_t>(s.sequenceSize));
        Put(out, static_cast<std::uint32_t>(s.sequenceId.size()));
        Put(out, s.sequenceId.data(), s.sequenceId.size());
        Put(out, static_cast<std::uint32_t>(s.bytes.size()));
        Put(out, s.bytes.data(), s.bytes.size());
        Put(out, static_cast<std::uint32_t>(s.version));
        Put(out, &s.level, 1);
    }
    Put(out, static_cast<std::uint32_t>(outcome.unread));
    Put(out, outcome.stopped ? 1u : 0u);
    return out;
}

// A cursor over the received bytes. `at` moves only after a check that enough bytes remain, so it
// never passes the end and the subtraction in that check cannot wrap. The vector must outlive the
// reader and the pointers Get hands out, which point into it.
class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& data) : data(data) {}
    bool Get(std::uint32_t& value) {
        if (data.size() - at < 4) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= std::uint32_t{data[at++]} << (8 * i);
        }
        return true;
    }
    bool Get(std::size_t size, const std::uint8_t*& bytes) {
        if (data.size() - at < size) {
            return false;
        }
        bytes = data.data() + at;
        at += size;
        return true;
    }
    bool AtEnd() const { return at == data.size(); }

  private:
    const std::vector<std::uint8_t>& data;
    std::size_t at = 0;
};

std::vector<std::uint8_t> SerialisedFailure(const std::string& cause) {
    std::vector<std::uint8_t> out;
    Put(out, 0u);
    Put(out, static_cast<std::uint32_t>(cause.size()));
    Put(out, cause.data(), cause.size());
    return out;
}

// False when the data is not whole; `failed` and `cause` when the work failed.
bool Parse(const std::vector<std::uint8_t>& data, SearchOutcome& outcome, bool& failed,
           std::string& cause) {
    Reader reader(data);
    std::uint32_t succeeded = 0;
    if (!reader.Get(succeeded)) {
        return false;
    }
    failed = succeeded == 0;
    if (failed) {
        std::uint32_t length = 0;
        const std::uint8_t* text = nullptr;
        // The first Get reads the length and the second takes that many bytes, so the order
        // matters; bytes left over also make the data invalid.
        if (!reader.Get(length) || !reader.Get(length, text) || !reader.AtEnd()) {
            return false;
        }
        cause.assign(reinterpret_cast<const char*>(text), length);
        return true;
    }
    std::uint32_t count = 0;
    // Refused before any symbol is appended, so a damaged count cannot make the loop grow the
    // list.
    if (!reader.Get(count) || count > 4096) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        FoundSymbol& s = outcome.symbols.emplace_back();
        std::uint32_t index = 0;
        std::uint32_t size = 0;
        std::uint32_t length = 0;
        const std::uint8_t* bytes = nullptr;
        if (!reader.Get(index) || !reader.Get(size) || !reader.Get(length) ||
            !reader.Get(length, bytes)) {
            return false;
        }
        s.sequenceIndex = static_cast<std::int32_t>(index);
        s.sequenceSize = static_cast<std::int32_t>(size);
        s.sequenceId.assign(reinterpret_cast<const char*>(bytes), length);
        if (!reader.Get(length) || !reader.Get(length, bytes)) {
            return false;
        }
        s.bytes.assign(bytes, bytes + length);
        std::uint32_t version = 0;
        if (!reader.Get(version) || version > 40 || !reader.Get(1, bytes)) {
            return false;
        }
        s.version = static_cast<int>(version);
        s.level = static_cast<char>(*bytes);
    }
    std::uint32_t unread = 0;
    std::uint32_t stopped = 0;
    if (!reader.Get(unread) || !reader.Get(stopped) || !reader.AtEnd()) {
        return false;
    }
    outcome.unread = static_cast<int>(unread);
    outcome.stopped = stopped != 0;
    return true;
}

// The status stays 1 unless every byte was written, so an exception or a broken write reaches the
// parent as a failed exit. Exceptions stop here, since unwinding further would run the caller's
// code a second time in the child. _exit skips the exit handlers and stdio buffers copied from the
// parent.
[[noreturn]] void RunChild(int out, const SearchWork& work) {
    int status = 1;
    try {
        SearchOutcome outcome;
        std::string cause;
        const std::vector<std::uint8_t> data =
            work(outcome, cause) ? Serialised(outcome) : SerialisedFailure(cause);
        std::size_t written = 0;
        while (written < data.size()) {
            const ssize_t n = write(out, data.data() + written, data.size() - written);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        status = written == data.size() ? 0 : 1;
    } catch (...) {
    }
    _exit(status);
}

}  // namespace

// The lambda runs in the child, where fork has copied the image and options it refers to. It
// reports no failure of its own; an exception from FindSymbols shows up as the child's exit
// status.
bool FindSymbolsInTime(const GreyImage& image, const SearchOptions& options, SearchOutcome& outcome,
                       std::string& cause) {
    return RunInTime(
        [&](SearchOutcome& found, std::string&) {
            found = FindSymbols(image, options);
            return true;
        },
        options.deadline, outcome, cause);
}

bool RunInTime(const SearchWork& work, std::chrono::steady_clock::time_point deadline,
               SearchOutcome& outcome, std::string& cause) {
    outcome = {};
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        cause = std::strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        cause = std::strerror(errno);
        close(channel[0]);
        close(channel[1]);
        return false;
    }
    if (child == 0) {
        close(channel[0]);
        RunChild(channel[1], work);
    }
    // The parent's copy of the write end must go, or read would never report the end of the pipe
    // after the child exits.
    close(channel[1]);
    std::vector<std::uint8_t> data;
    bool late = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast drops fractions, so less than one whole millisecond left already counts as
        // late.
        if (left.count() <= 0) {
            late = true;
            break;
        }
        pollfd ready{channel[0], POLLIN, 0};
        // Waiting in slices of at most 60000 ms keeps the value within int: with 150 seconds left
        // and no data, the waits are 60, 60 and about 30 seconds.
        const int polled =
            poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            continue;
        }
        std::uint8_t buffer[65536];
        const ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        data.insert(data.end(), buffer, buffer + n);
    }
    close(channel[0]);
    if (late) {
        kill(child, SIGKILL);
    }
    int status = 0;
    // Reaped only once reading is over or the child is killed: waiting before draining the pipe
    // could hang, with the child blocked on a full pipe.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Running out of time is a success with `stopped` set and no symbols; bytes received so far
    // are dropped unparsed.
    if (late) {
        outcome.stopped = true;
        return true;
    }
    bool failed = false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !Parse(data, outcome, failed, cause)) {
        // Parse may have appended some symbols before it met bad data, so the outcome is emptied
        // again.
        outcome = {};
        cause = MarkedForTranslation("out of memory");
        return false;
    }
    if (failed) {
        outcome = {};
        return false;
    }
    return true;
}
