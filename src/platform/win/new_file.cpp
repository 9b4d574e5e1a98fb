// A new file written whole on Windows: CREATE_NEW makes it ours alone. (The C runtime that
// mingw-w64 builds on cannot open a stream exclusively, so std::ios::noreplace fails there.)
#include <windows.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

Outcome writeNewFile(const std::filesystem::path& path, std::string_view content) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        return fail("create " + win::pathText(path) + ": " + win::systemErrorText(code),
                    win::fileErrorKind(code));
    }
    const char* bytes = content.data();
    size_t left = content.size();
    DWORD code = ERROR_SUCCESS;
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(file, bytes, chunk, &put, nullptr)) {
            code = ::GetLastError();
            break;
        }
        if (put == 0) {
            code = ERROR_WRITE_FAULT;
            break;
        }
        bytes += put;
        left -= put;
    }
    if (!::CloseHandle(file) && code == ERROR_SUCCESS)
        code = ::GetLastError();
    if (code != ERROR_SUCCESS) {
        ::DeleteFileW(path.c_str());
        return fail("write " + win::pathText(path) + ": " + win::systemErrorText(code));
    }
    return {};
}

}  // namespace vorna::platform
