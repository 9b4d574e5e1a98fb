// The service's token on Windows: there is no user copy of it to make, so nothing asks for the
// administrator's rights; private files are plain new files in the user's own folders.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

AdminTokenRead readServiceTokenAsAdministrator(const std::filesystem::path& /*serviceHome*/) {
    AdminTokenRead read;
    read.ending = AdminTokenRead::Ending::Unavailable;
    read.reason = "reading the service token as administrator is not available on Windows";
    return read;
}

bool canAskForAdminRights() {
    return false;
}

std::string manualTokenCopyCommand(const std::filesystem::path& /*serviceHome*/) {
    return {};
}

Outcome writeNewPrivateFile(const std::filesystem::path& path, std::string_view content) {
    const std::string shown = win::pathText(path);
    // CREATE_NEW: never through a file or link that is already there. The new file takes the
    // user's folder's permissions.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail("create " + shown + ": " + win::systemErrorText(::GetLastError()));
    bool written = true;
    while (written && !content.empty()) {
        DWORD put = 0;
        const DWORD chunk =
            content.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(content.size());
        written = ::WriteFile(file, content.data(), chunk, &put, nullptr) != 0 && put > 0;
        content.remove_prefix(put);
    }
    const DWORD code = ::GetLastError();
    written = written && ::FlushFileBuffers(file) != 0;
    ::CloseHandle(file);
    if (!written) {
        ::DeleteFileW(path.c_str());
        return fail("write " + shown + ": " + win::systemErrorText(code));
    }
    return {};
}

}  // namespace vorna::platform
