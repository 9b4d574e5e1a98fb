#pragma once
// Whole reads and writes on a Win32 handle opened for synchronous I/O (a file, a pipe).
#include <windows.h>

#include <string>
#include <string_view>

#include "base/error.h"

namespace vorna::platform::win {

// Writes all of data, in pieces the call takes; the error is the system's text of the failure.
Outcome writeAll(HANDLE handle, std::string_view data);

// Reads exactly size bytes; the end of the data before that is an error ("the data ended after
// <n> of <size> bytes").
Result<std::string> readExactly(HANDLE handle, size_t size);

}  // namespace vorna::platform::win
