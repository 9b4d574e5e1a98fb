#pragma once
// Running a child process on POSIX systems: the PATH lookup and the spawn with merged output
// that runProgram and the systemd service control share.
#include <optional>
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

// How a child ended.
struct ChildRun {
    std::string output;            // standard output and error, in the order written
    std::optional<Error> failure;  // could not start it, or could not wait for it
    int exitCode = -1;             // when it exited
    int signal = 0;                // when a signal ended it
};

// Starts program (an absolute path) with args as argv[1..], no shell, standard input from
// /dev/null, standard output and error on one pipe; reads until the pipe closes and waits.
ChildRun runChild(const std::string& program, const std::vector<std::string>& args);

// How a child ended whose output and error were kept apart and bounded.
struct BoundedRun {
    std::string output;            // standard output, at most the limit
    std::string errorOutput;       // standard error, at most the limit
    bool outputTooLarge = false;   // the child wrote more than the limit: output is cut
    std::optional<Error> failure;  // could not start it, or could not wait for it
    int exitCode = -1;
    int signal = 0;
};

// Like runChild, but standard output and error go to separate pipes, each read up to limit
// bytes; a pipe is closed when its child writes more than that.
BoundedRun runChildBounded(const std::string& program, const std::vector<std::string>& args,
                           size_t limit);

// "name a b: exit status 3" / "...: terminated by signal 9"; nullopt for exit code 0.
std::optional<Error> exitError(std::string_view commandLine, const ChildRun& run);

}  // namespace vorna::platform::posix
