// Child processes, the executable's own path, detached starts and file replacement on POSIX.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/child_process.h"
#include "platform/posix/system_calls.h"

namespace vorna::platform {

namespace {

// What the detached grandchild reports back when it could not start the program.
struct StartFailure {
    int stage = 0;  // 1: fork, 2: chdir, 3: exec
    int code = 0;
};

// Sends the failure up the report pipe; nothing more can be done if that fails too.
void report(int fd, const StartFailure& failure) {
    (void)posix::writeAll(
        fd, std::string_view(reinterpret_cast<const char*>(&failure), sizeof failure));
}

}  // namespace

CommandResult runProgram(std::string_view program, std::string_view arg1, std::string_view arg2,
                         bool /*hide: there is no console window to hide here*/) {
    CommandResult result;
    const auto path = posix::findOnPath(program);
    if (!path) {
        result.error = path.error();
        return result;
    }
    const std::string commandLine =
        std::string(program) + " " + std::string(arg1) + " " + std::string(arg2);
    posix::ChildRun run = posix::runChild(*path, {std::string(arg1), std::string(arg2)});
    result.error = posix::exitError(commandLine, run);
    result.output = std::move(run.output);
    return result;
}

Result<std::filesystem::path> executablePath() {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return fail("readlink /proc/self/exe: " + errnoText(errno));
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

Outcome startDetached(const std::filesystem::path& program,
                      const std::filesystem::path& workingDirectory) {
    // Everything the children need is prepared before fork: after it only async-signal-safe
    // calls are allowed in a process with threads.
    const std::string programText = program.string();
    const std::string directoryText = workingDirectory.string();
    char* const argv[] = {const_cast<char*>(programText.c_str()), nullptr};
    sigset_t none;
    sigemptyset(&none);

    int reportPipe[2] = {-1, -1};
    if (::pipe2(reportPipe, O_CLOEXEC) != 0) {
        return fail("start " + programText + ": pipe: " + errnoText(errno));
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int code = errno;
        ::close(reportPipe[0]);
        ::close(reportPipe[1]);
        return fail("start " + programText + ": fork: " + errnoText(code));
    }
    if (middle == 0) {
        // The middle child leaves our session and exits at once, so the program is adopted
        // by init (no zombie, no tie to our terminal) and we only wait for this short step.
        ::close(reportPipe[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            report(reportPipe[1], StartFailure{1, errno});
            ::_exit(1);
        }
        if (grandchild == 0) {
            for (int sig = 1; sig < NSIG; ++sig)
                ::signal(sig, SIG_DFL);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            // Our log file and sockets are not the new program's business.
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            if (::chdir(directoryText.c_str()) != 0) {
                report(reportPipe[1], StartFailure{2, errno});
                ::_exit(127);
            }
            ::execv(programText.c_str(), argv);
            report(reportPipe[1], StartFailure{3, errno});
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(reportPipe[1]);
    int status = 0;
    posix::retryOnInterrupt([&] { return ::waitpid(middle, &status, 0); });
    // The pipe closes when the program has been exec'd (close-on-exec) or its starter died.
    StartFailure failure;
    size_t got = 0;
    while (got < sizeof failure) {
        const ssize_t n = posix::retryOnInterrupt([&] {
            return ::read(reportPipe[0], reinterpret_cast<char*>(&failure) + got,
                          sizeof failure - got);
        });
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(reportPipe[0]);
    if (got < sizeof failure)
        return {};
    const char* stage = failure.stage == 1 ? "fork" : failure.stage == 2 ? "chdir" : "exec";
    std::string text = "start " + programText + ": " + stage;
    if (failure.stage == 2)
        text += " " + directoryText;
    return fail(text + ": " + errnoText(failure.code));
}

Outcome replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return fail("rename " + from.string() + " to " + to.string() + ": " + errnoText(errno));
    }
    return {};
}

}  // namespace vorna::platform
