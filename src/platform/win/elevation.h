#pragma once
// The administrator's rights on Windows: whether this process holds them, and starting one
// fixed program with them through the system's consent prompt (UAC).
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/win/handle.h"

namespace vorna::platform::win {

// Whether this process runs with the administrator's full rights (an elevated token, or
// an administrator's account with UAC switched off).
bool runsElevated();

// How asking the system to start a program elevated ended.
struct ElevatedStart {
    enum class Ending {
        Started,        // process holds the running program
        Cancelled,      // the user dismissed the consent prompt
        NotAuthorised,  // the rights were refused
        Failed,         // the request itself failed
    };
    Ending ending = Ending::Failed;
    Handle process;
    std::string reason;  // not Started: why, in the system's words
};

// What a failed ShellExecuteExW's error code says: ERROR_CANCELLED is the user's "No" at the
// prompt, ERROR_ACCESS_DENIED a refusal; anything else is a failure of the request.
ElevatedStart::Ending elevationEnding(DWORD code);

// Starts program (a full path) with parameters (already quoted for its command line) with the
// administrator's rights, its window hidden, in the system folder; ShellExecuteExW with the
// "runas" verb, which shows the consent prompt and returns once it was answered.
ElevatedStart startElevated(const std::filesystem::path& program, std::wstring_view parameters);

// Waits for a process to end, at most patience: its exit code.
Result<DWORD> waitForExit(HANDLE process, std::chrono::milliseconds patience);

}  // namespace vorna::platform::win
