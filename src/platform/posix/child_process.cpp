#include "platform/posix/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <span>

#include "base/text.h"
#include "platform/posix/stop_wake.h"
#include "platform/posix/system_calls.h"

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

    // stdin from inEnd (/dev/null when -1), stdout onto outEnd and stderr onto errEnd; default
    // signal dispositions and an empty mask, whatever this process ignores or blocks.
    int prepare(int inEnd, int outEnd, int errEnd) {
        if (!actionsReady_ || !attributesReady_)
            return ENOMEM;
        int rc = inEnd >= 0 ? ::posix_spawn_file_actions_adddup2(&actions_, inEnd, STDIN_FILENO)
                            : ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO,
                                                                 "/dev/null", O_RDONLY, 0);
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

// A file in memory holding bytes, sealed against every change and read from its start: what a
// child reads from it is exactly what was checked here.
Result<FileDescriptor> sealedInput(std::string_view bytes) {
    FileDescriptor file(::memfd_create("vorna-input", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (file.get() < 0)
        return std::unexpected(Error("memfd_create: " + errnoText(errno)));
    if (const int rc = writeAll(file.get(), bytes); rc != 0)
        return std::unexpected(Error("write the child's input: " + errnoText(rc)));
    constexpr int seals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    if (::fcntl(file.get(), F_ADD_SEALS, seals) != 0 || ::lseek(file.get(), 0, SEEK_SET) != 0)
        return std::unexpected(Error("seal the child's input: " + errnoText(errno)));
    return file;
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

Result<std::string> findOnPath(std::string_view name) {
    if (name.empty())
        return fail("no program name given");
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return fail("\"" + std::string(name) + "\": a program is named without a path");
    }
    std::optional<std::string> found;
    forEachPiece(searchPath(), ':', [&](std::string_view directory) {
        // Empty and relative entries would search the working directory: skip them.
        if (found || directory.empty() || directory.front() != '/')
            return;
        std::string candidate(directory);
        if (candidate.back() != '/')
            candidate += '/';
        candidate += name;
        if (isExecutableFile(candidate))
            found = std::move(candidate);
    });
    if (found)
        return *found;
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

namespace {

// A pipe whose ends are closed on exec, so a child started by another thread at the same moment
// never holds our write end open (our read would then wait for that child too).
struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;

    bool open() {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        readEnd = FileDescriptor(ends[0]);
        writeEnd = FileDescriptor(ends[1]);
        return true;
    }
};

// One of the child's output pipes, read into text up to the limit.
struct Stream {
    FileDescriptor* fd;
    std::string* text;
    bool* overflow;
};

// Reads both streams together, so a child that fills one while we wait on the other cannot
// stall. Past the limit a pipe is closed. False when a stop was asked (wake became readable).
bool readStreams(std::span<Stream> streams, int wake, size_t limit) {
    char buffer[4096];
    for (;;) {
        pollfd watched[3];
        Stream* owners[3] = {};
        nfds_t count = 0;
        for (Stream& stream : streams) {
            if (stream.fd->valid()) {
                owners[count] = &stream;
                watched[count++] = {stream.fd->get(), POLLIN, 0};
            }
        }
        if (count == 0)
            return true;
        if (wake >= 0)
            watched[count++] = {wake, POLLIN, 0};
        if (retryOnInterrupt([&] { return ::poll(watched, count, -1); }) < 0)
            return true;
        for (nfds_t i = 0; i < count; ++i) {
            if (watched[i].revents == 0)
                continue;
            if (owners[i] == nullptr)
                return false;
            Stream& stream = *owners[i];
            const ssize_t got =
                retryOnInterrupt([&] { return ::read(stream.fd->get(), buffer, sizeof buffer); });
            if (got <= 0) {
                stream.fd->close();
                continue;
            }
            const size_t room = limit - std::min(limit, stream.text->size());
            stream.text->append(buffer, std::min(room, static_cast<size_t>(got)));
            if (static_cast<size_t>(got) > room) {
                *stream.overflow = true;
                stream.fd->close();
            }
        }
    }
}

// Waits for the child and records in run how it ended.
void waitForChild(pid_t pid, const std::string& program, ChildRun& run) {
    int status = 0;
    if (retryOnInterrupt([&] { return ::waitpid(pid, &status, 0); }) < 0) {
        run.failure = Error("wait for " + program + ": " + errnoText(errno));
    } else if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
}

}  // namespace

ChildRun runChild(const std::string& program, const std::vector<std::string>& args,
                  const ChildOptions& options) {
    ChildRun run;
    const Error stopped(program + ": stopped");
    auto argv = argumentVector(program, args);
    if (!argv) {
        run.failure = argv.error();
        return run;
    }
    if (options.stop.stop_requested()) {
        run.failure = stopped;
        return run;
    }

    Pipe out;
    Pipe err;
    const StopWake wake(options.stop);  // readable once a stop is asked
    if (!out.open() || (options.separateErrorOutput && !err.open()) || !wake.ready()) {
        run.failure = Error("start " + program + ": pipe: " + errnoText(errno));
        return run;
    }
    FileDescriptor input;
    if (options.input) {
        auto sealed = sealedInput(*options.input);
        if (!sealed) {
            run.failure = Error("start " + program + ": " + sealed.error().text);
            return run;
        }
        input = std::move(*sealed);
    }
    SpawnSetup setup;
    int rc = setup.prepare(input.get(), out.writeEnd.get(),
                           options.separateErrorOutput ? err.writeEnd.get() : out.writeEnd.get());
    pid_t pid = -1;
    if (rc == 0) {
        rc = ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv->data(),
                           environ);
    }
    out.writeEnd.close();
    err.writeEnd.close();
    input.close();
    if (rc != 0) {
        run.failure = Error("start " + program + ": " + errnoText(rc));
        return run;
    }

    bool errorOverflow = false;
    Stream streams[2] = {{&out.readEnd, &run.output, &run.outputTooLarge},
                         {&err.readEnd, &run.errorOutput, &errorOverflow}};
    const bool finished = readStreams(streams, wake.fd(), options.outputLimit);
    out.readEnd.close();
    err.readEnd.close();
    if (!finished)
        ::kill(pid, SIGKILL);
    waitForChild(pid, program, run);
    if (!finished)
        run.failure = stopped;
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
