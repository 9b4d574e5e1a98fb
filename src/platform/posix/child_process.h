#pragma once
// Running a child process on POSIX systems: the PATH lookup and the one runner that runProgram,
// the systemd service control and the administrator's steps (pkexec) share.
#include <cstddef>
#include <limits>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorna::platform::posix {

// Absolute path of name found in an absolute PATH entry (empty and relative entries are
// skipped, so the working directory is never searched). A name with "/" is refused.
Result<std::string> findOnPath(std::string_view name);

// A system program that runs with the administrator's rights, by a fixed full path (/usr/bin,
// else /bin): the caller's PATH must not choose what runs as root.
std::string systemProgram(std::string_view name);

// pkexec's own exit codes: the dialog was dismissed (126); the rights were not given, or pkexec
// failed on its way (127). The command it was asked to run never ran.
inline constexpr int pkexecDismissed = 126;
inline constexpr int pkexecNotAuthorised = 127;

// What runChild does beyond starting the program and waiting for it.
struct ChildOptions {
    // Standard error on a pipe of its own (ChildRun::errorOutput); otherwise merged into
    // output, in the order written.
    bool separateErrorOutput = false;
    // The most bytes kept of each stream. A pipe whose child writes more is closed: the
    // child's next write to it fails, and it ends.
    size_t outputLimit = std::numeric_limits<size_t>::max();
    // A stop request kills the child (SIGKILL) and reaps it, however long it would have run.
    std::stop_token stop{};
    // The child's standard input: these bytes, from a sealed file in memory that nobody can
    // change or swap once the child runs; otherwise /dev/null.
    std::optional<std::string_view> input{};
};

// How a child ended.
struct ChildRun {
    std::string output;            // standard output (and error, when merged), at most the limit
    std::string errorOutput;       // standard error when kept apart, at most the limit
    bool outputTooLarge = false;   // output was cut at the limit
    std::optional<Error> failure;  // could not start it or wait for it, or it was stopped
    int exitCode = -1;             // when it exited
    int signal = 0;                // when a signal ended it
};

// Starts program (an absolute path) with args as argv[1..], no shell, standard input from
// /dev/null or options.input, the signals' default handling and an empty mask; reads its output
// until the pipes close and waits for it. A stopped child's failure is "<program>: stopped".
ChildRun runChild(const std::string& program, const std::vector<std::string>& args,
                  const ChildOptions& options = {});

// "name a b: exit status 3" / "...: terminated by signal 9"; nullopt for exit code 0.
std::optional<Error> exitError(std::string_view commandLine, const ChildRun& run);

}  // namespace vorna::platform::posix
