// Environment variables and the file-creation mask through the Microsoft C runtime, whose
// _wputenv_s also changes the process environment that the Win32 calls read. Names and values
// are UTF-8, as everywhere in the program. Windows has no named pipes in its file system.
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna::test {

namespace {
std::wstring wide(const std::string& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
    return out;
}
}  // namespace

void setEnvironmentVariable(const std::string& name, const std::string& value) {
    ::_wputenv_s(wide(name).c_str(), wide(value).c_str());
    if (value.empty()) {
        // The C runtime removes a variable set to nothing; the system can hold it empty.
        ::SetEnvironmentVariableW(wide(name).c_str(), L"");
    }
}

void unsetEnvironmentVariable(const std::string& name) {
    ::_wputenv_s(wide(name).c_str(), L"");
}

mode_t exchangeUmask(mode_t mask) {
    // Only the owner's write bit means anything to the C runtime.
    return static_cast<mode_t>(::_umask(mask));
}

bool makeNamedPipe(const std::filesystem::path& /*path*/) {
    return false;
}

}  // namespace vorna::test
