#pragma once
// Running a program known by its full path on Windows: what runProgram does once it has found
// the program on PATH, for the system's own tools that are named by their place instead.
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vorna::platform::win {

// Runs the program at path (absolute) with exactly two arguments, no shell for an .exe, its
// output and error merged; waits for it. Errors and texts name it shownName ("net start ...").
CommandResult runProgramAt(const std::wstring& path, std::string_view shownName,
                           std::string_view arg1, std::string_view arg2, bool hide);

// The system folder ("C:\Windows\System32"), where the system's own tools are.
Result<std::wstring> systemFolder();

}  // namespace vorna::platform::win
