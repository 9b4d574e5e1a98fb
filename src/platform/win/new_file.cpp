// New files on Windows: CREATE_NEW makes the file ours alone and never opens one, or a link,
// that is already there. (The C runtime that mingw-w64 builds on cannot open a stream
// exclusively, so std::ios::noreplace fails there.) A file made private takes the user's
// folder's permissions, which only the user may read.
#include <windows.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

Outcome writeNewFile(const std::filesystem::path& path, std::string_view content,
                     NewFileOptions options) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        const ErrorKind kind = code == ERROR_PATH_NOT_FOUND  ? ErrorKind::FileNotFound
                               : code == ERROR_ACCESS_DENIED ? ErrorKind::PermissionDenied
                                                             : ErrorKind::Other;
        return fail("create " + win::pathText(path) + ": " + win::systemErrorText(code), kind);
    }
    const char* step = "write";
    DWORD code = ERROR_SUCCESS;
    while (!content.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size(), 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(file, content.data(), chunk, &put, nullptr)) {
            code = ::GetLastError();
            break;
        }
        if (put == 0) {
            code = ERROR_WRITE_FAULT;
            break;
        }
        content.remove_prefix(put);
    }
    if (code == ERROR_SUCCESS && options.durable && !::FlushFileBuffers(file)) {
        step = "sync";
        code = ::GetLastError();
    }
    if (!::CloseHandle(file) && code == ERROR_SUCCESS)
        code = ::GetLastError();
    if (code != ERROR_SUCCESS) {
        ::DeleteFileW(path.c_str());
        return fail(std::string(step) + " " + win::pathText(path) + ": " +
                    win::systemErrorText(code));
    }
    return {};
}

}  // namespace vorna::platform
