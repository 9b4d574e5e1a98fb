#include "platform/win/elevation.h"

#include <shellapi.h>

#include "platform/win/child_process.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform::win {

bool runsElevated() {
    Handle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size))
        return false;
    return elevation.TokenIsElevated != 0;
}

ElevatedStart::Ending elevationEnding(DWORD code) {
    switch (code) {
        case ERROR_CANCELLED:
            return ElevatedStart::Ending::Cancelled;
        case ERROR_ACCESS_DENIED:
            return ElevatedStart::Ending::NotAuthorised;
        default:
            return ElevatedStart::Ending::Failed;
    }
}

ElevatedStart startElevated(const std::filesystem::path& program, std::wstring_view parameters) {
    ElevatedStart start;
    const std::wstring arguments(parameters);
    // The elevated program starts in the system folder, not in one the user may write.
    const auto folder = systemFolder();
    if (!folder) {
        start.reason = folder.error().text;
        return start;
    }
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    // The process handle to wait on; no error dialog of the shell's own, the error code instead.
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    request.lpVerb = L"runas";
    request.lpFile = program.c_str();
    request.lpParameters = arguments.c_str();
    request.lpDirectory = folder->c_str();
    request.nShow = SW_HIDE;
    if (!::ShellExecuteExW(&request)) {
        const DWORD code = ::GetLastError();
        start.ending = elevationEnding(code);
        start.reason = "start " + pathText(program) + " as administrator: " + systemErrorText(code);
        return start;
    }
    if (request.hProcess == nullptr) {
        start.reason = "start " + pathText(program) + " as administrator: no process was started";
        return start;
    }
    start.ending = ElevatedStart::Ending::Started;
    start.process = Handle(request.hProcess);
    return start;
}

Result<DWORD> waitForExit(HANDLE process, std::chrono::milliseconds patience) {
    const DWORD waited = ::WaitForSingleObject(process, static_cast<DWORD>(patience.count()));
    if (waited == WAIT_TIMEOUT)
        return fail("it did not end within " + std::to_string(patience.count() / 1000) + " s");
    if (waited != WAIT_OBJECT_0)
        return fail("WaitForSingleObject: " + systemErrorText(::GetLastError()));
    DWORD code = 0;
    if (!::GetExitCodeProcess(process, &code))
        return fail("GetExitCodeProcess: " + systemErrorText(::GetLastError()));
    return code;
}

}  // namespace vorna::platform::win
