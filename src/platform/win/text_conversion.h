#pragma once
// UTF-8 (the program's texts) and UTF-16 (the Windows API's) in both directions, and the
// system's description of an error code.
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorna::platform::win {

// Invalid UTF-8 becomes U+FFFD.
std::wstring toWide(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::wstring_view text);
// A path as UTF-8 text, whatever the console's code page.
std::string pathText(const std::filesystem::path& path);

// The value of an environment variable; nullopt when it is not set.
std::optional<std::wstring> environmentVariable(const wchar_t* name);

// "The system cannot find the file specified." for 2, and so on.
std::string systemErrorText(DWORD code);

// The kind of a failed file call's error code: a missing file or folder, a refusal, or other.
ErrorKind fileErrorKind(DWORD code);

}  // namespace vorna::platform::win
