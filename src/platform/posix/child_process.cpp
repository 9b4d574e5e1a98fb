/*
 * Finds programs and runs them without a shell, collecting what they print and how they end. Both
 * run functions follow one path: build the argument vector, open close-on-exec pipes, set up and
 * spawn the child, close the parent's write ends, read to the end, and only then wait for the
 * child. One merges output and errors in a single pipe without a bound, the other keeps them apart
 * and cuts each at a limit. Failures to start or wait are recorded in the returned run, next to
 * the exit code and signal, which exitError can turn into an error text.
 */
#include "platform/posix/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vorna::platform::posix {

namespace {

// stat follows links, so a link to a program counts, while a directory, whose execute bit only
// means it may be entered, does not. AT_EACCESS asks for the effective user, as exec itself would.
bool isExecutableFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

std::string searchPath() {
    // A PATH that is set but empty is returned as it is; findOnPath skips its one empty entry and
    // finds nothing.
    if (const char* path = std::getenv("PATH"); path != nullptr)
        return path;
    // No PATH at all: the system's default search path, as execvp uses.
    const size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size == 0)
        return "/usr/bin:/bin";
    std::string fallback(size, '\0');
    ::confstr(_CS_PATH, fallback.data(), size);
    // The size from confstr counts the closing NUL: "/bin:/usr/bin" is reported as 14 and cut to
    // 13 here.
    fallback.resize(size - 1);
    return fallback;
}

// Owns the two spawn objects for one child. Each is destroyed only if its init succeeded, and
// copying is barred because two owners would destroy the same object. It must live until
// posix_spawn has returned, which reads through actions() and attributes().
class SpawnSetup {
  public:
    SpawnSetup() {
        actionsReady_ = ::posix_spawn_file_actions_init(&actions_) == 0;
        attributesReady_ = ::posix_spawnattr_init(&attributes_) == 0;
    }
    ~SpawnSetup() {
        if (actionsReady_)
            ::posix_spawn_file_actions_destroy(&actions_);
        if (attributesReady_)
            ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // stdin from /dev/null, stdout onto outEnd and stderr onto errEnd; default signal
    // dispositions and an empty mask, whatever this process ignores or blocks.
    int prepare(int outEnd, int errEnd) {
        // These calls return their error number instead of setting errno. The first that fails
        // skips the others, and its number goes back to the caller; 0 means ready.
        if (!actionsReady_ || !attributesReady_)
            return ENOMEM;
        int rc =
            ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // The duplicates in the child do not inherit close-on-exec, so they survive the exec while
        // the pipe ends they were made from close. Passing the same descriptor for both merges the
        // two streams.
        if (rc == 0)
            rc = ::posix_spawn_file_actions_adddup2(&actions_, outEnd, STDOUT_FILENO);
        if (rc == 0)
            rc = ::posix_spawn_file_actions_adddup2(&actions_, errEnd, STDERR_FILENO);
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        if (rc == 0)
            rc = ::posix_spawnattr_setsigdefault(&attributes_, &all);
        if (rc == 0)
            rc = ::posix_spawnattr_setsigmask(&attributes_, &none);
        if (rc == 0) {
            // Without these flags posix_spawn ignores the signal set and mask given above.
            rc = ::posix_spawnattr_setflags(&attributes_,
                                            POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        }
        return rc;
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

  private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool actionsReady_ = false;
    bool attributesReady_ = false;
};

// Sets the caller's variable to -1, so a second call does nothing and the reading loop can tell a
// closed stream by its number.
void closeQuietly(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The argument vector posix_spawn takes, pointing into program and args. An argument with a
// NUL byte is refused: the child would see it cut short there.
Result<std::vector<char*>> argumentVector(const std::string& program,
                                          const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // Room for the program's name, the arguments and the closing null pointer: 3 arguments take 5
    // places. The pointers are borrowed, so program and args must outlive the vector.
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) {
        if (arg.find('\0') != std::string::npos)
            return std::unexpected(Error("an argument of " + program + " holds a NUL byte"));
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// Returns the first match in PATH order, as an absolute path.
Result<std::string> findOnPath(std::string_view name) {
    if (name.empty())
        return fail("no program name given");
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return fail("\"" + std::string(name) + "\": a program is named without a path");
    }
    const std::string path = searchPath();
    size_t start = 0;
    // Up to and including the size: with "/a:/b" start goes 0, 3, 6 and the loop ends after the
    // last entry. A closing colon gives one more, empty entry, which is skipped.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string directory = path.substr(start, end - start);
        start = end + 1;
        // Empty and relative entries would search the working directory: skip them.
        if (directory.empty() || directory.front() != '/')
            continue;
        std::string candidate = directory;
        if (candidate.back() != '/')
            candidate += '/';
        candidate += name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return fail("\"" + std::string(name) + "\": executable file not found in PATH");
}

// Looks in the two system folders only and never at PATH. If neither holds the program, the
// /usr/bin path is returned all the same, so a later failure names a full path.
std::string systemProgram(std::string_view name) {
    for (const char* folder : {"/usr/bin/", "/bin/"}) {
        std::string path = folder + std::string(name);
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "/usr/bin/" + std::string(name);
}

// Waits for the child and records in run (a ChildRun or a BoundedRun) how it ended.
template <class Run>
void waitForChild(pid_t pid, const std::string& program, Run& run) {
    int status = 0;
    pid_t waited = -1;
    // A signal handled by this process may interrupt the wait; the child is still there, so wait
    // again.
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
        run.failure = Error("wait for " + program + ": " + errnoText(errno));
    } else if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
}

ChildRun runChild(const std::string& program, const std::vector<std::string>& args) {
    ChildRun run;
    auto argv = argumentVector(program, args);
    if (!argv) {
        run.failure = argv.error();
        return run;
    }

    // Close-on-exec, so a child started by another thread at the same moment never holds
    // our write end open (our read would then wait for that child too).
    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        run.failure = Error("start " + program + ": pipe: " + errnoText(errno));
        return run;
    }
    int readEnd = pipeEnds[0];
    int writeEnd = pipeEnds[1];

    SpawnSetup setup;
    // One write end for both streams keeps output and errors in the order they were written.
    int rc = setup.prepare(writeEnd, writeEnd);
    pid_t pid = -1;
    if (rc == 0) {
        rc = ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv->data(),
                           environ);
    }
    // Must come before the reading: a pipe reports its end only once every write end is closed,
    // and ours would keep the loop below waiting for good.
    closeQuietly(writeEnd);
    if (rc != 0) {
        closeQuietly(readEnd);
        run.failure = Error("start " + program + ": " + errnoText(rc));
        return run;
    }

    char buffer[4096];
    // Read to the end before waiting: a child blocked on a full pipe would never exit. A read
    // error other than an interruption ends the reading too, and the child is still waited for.
    for (;;) {
        const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
        if (got > 0) {
            run.output.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    closeQuietly(readEnd);

    waitForChild(pid, program, run);
    return run;
}

// The limit holds for each stream by itself. Only too much standard output is reported, through
// outputTooLarge; error text is just cut.
BoundedRun runChildBounded(const std::string& program, const std::vector<std::string>& args,
                           size_t limit) {
    BoundedRun run;
    auto argv = argumentVector(program, args);
    if (!argv) {
        run.failure = argv.error();
        return run;
    }

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        run.failure = Error("start " + program + ": pipe: " + errnoText(errno));
        // The first pipe may be open although the second failed; ends still at -1 are passed over.
        for (int* end : {&outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1]})
            closeQuietly(*end);
        return run;
    }
    SpawnSetup setup;
    int rc = setup.prepare(outPipe[1], errPipe[1]);
    pid_t pid = -1;
    if (rc == 0) {
        rc = ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv->data(),
                           environ);
    }
    closeQuietly(outPipe[1]);
    closeQuietly(errPipe[1]);
    if (rc != 0) {
        closeQuietly(outPipe[0]);
        closeQuietly(errPipe[0]);
        run.failure = Error("start " + program + ": " + errnoText(rc));
        return run;
    }

    // Both pipes are read together, so a child that fills one while we wait on the other
    // cannot stall. Past the limit a pipe is closed: the child's next write fails and it ends.
    struct Stream {
        int fd;
        std::string* text;
        bool* overflow;
    };
    bool errorOverflow = false;
    Stream streams[2] = {{outPipe[0], &run.output, &run.outputTooLarge},
                         {errPipe[0], &run.errorOutput, &errorOverflow}};
    char buffer[4096];
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        // Only streams still open are packed in here, so a place in watched does not tell which
        // stream it is; the descriptor is compared below for that.
        pollfd watched[2];
        nfds_t count = 0;
        for (const Stream& stream : streams) {
            if (stream.fd >= 0)
                watched[count++] = {stream.fd, POLLIN, 0};
        }
        if (::poll(watched, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // Tests for any event, not just POLLIN: a child that closed its end may show up as a
            // hang-up alone, and the read then returns 0 and closes the stream.
            if (watched[i].revents == 0)
                continue;
            Stream& stream = streams[0].fd == watched[i].fd ? streams[0] : streams[1];
            const ssize_t got = ::read(stream.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                closeQuietly(stream.fd);
                continue;
            }
            // With a limit of 1024 and 1000 bytes held, room is 24: of 100 new bytes 24 are kept
            // and the stream counts as overflowed. Exactly 1024 bytes are no overflow, as the next
            // read finds the end.
            const size_t room = limit - std::min(limit, stream.text->size());
            stream.text->append(buffer, std::min(room, static_cast<size_t>(got)));
            if (static_cast<size_t>(got) > room) {
                *stream.overflow = true;
                closeQuietly(stream.fd);
            }
        }
    }
    // Streams are still open here only when poll failed; closing them keeps the child from
    // blocking on a full pipe during the wait.
    for (const Stream& stream : streams) {
        int fd = stream.fd;
        closeQuietly(fd);
    }

    // Also after an overflow, so that the ended child does not stay behind as a zombie.
    waitForChild(pid, program, run);
    return run;
}

// The order matters: after a failure the exit code and signal say nothing about the child, and
// after a signal there is no exit code. No error means it ran and exited with 0.
std::optional<Error> exitError(std::string_view commandLine, const ChildRun& run) {
    if (run.failure)
        return run.failure;
    if (run.signal != 0) {
        return Error(std::string(commandLine) + ": terminated by signal " +
                     std::to_string(run.signal));
    }
    if (run.exitCode != 0) {
        return Error(std::string(commandLine) + ": exit status " + std::to_string(run.exitCode));
    }
    return std::nullopt;
}

}  // namespace vorna::platform::posix
