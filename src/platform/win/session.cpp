// The desktop session on Windows: its id, which tells a user's sessions apart (named pipes
// share one namespace for every user and session), the account behind a named pipe's server,
// and the notification area's limit.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/win/handle.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

namespace {

// The account of the process behind token, in bytes the system compares with EqualSid.
Result<std::string> tokenUser(HANDLE token) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return fail("GetTokenInformation: " + win::systemErrorText(::GetLastError()));
    return buffer;
}

Result<std::string> processUser(HANDLE process) {
    win::Handle token;
    if (!::OpenProcessToken(process, TOKEN_QUERY, token.put()))
        return fail("OpenProcessToken: " + win::systemErrorText(::GetLastError()));
    return tokenUser(token.get());
}

PSID sidOf(std::string& tokenUserBytes) {
    return reinterpret_cast<TOKEN_USER*>(tokenUserBytes.data())->User.Sid;
}

DWORD sessionOf(DWORD process) {
    DWORD session = 0;
    return ::ProcessIdToSessionId(process, &session) ? session : 0;
}

}  // namespace

std::optional<std::filesystem::path> instanceLockFolder() {
    return programStateDir();
}

std::string sessionInstanceKey() {
    return "session-" + std::to_string(sessionOf(::GetCurrentProcessId()));
}

Result<bool> localServerIsThisUser(intptr_t descriptor) {
    ULONG server = 0;
    if (!::GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(descriptor), &server))
        return fail("GetNamedPipeServerProcessId: " + win::systemErrorText(::GetLastError()));
    if (server == 0)
        return fail("the system does not name the pipe's server");
    const win::Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, server));
    if (!process.valid()) {
        // Another user's process is not ours to look into.
        if (::GetLastError() == ERROR_ACCESS_DENIED)
            return false;
        return fail("OpenProcess " + std::to_string(server) + ": " +
                    win::systemErrorText(::GetLastError()));
    }
    auto theirs = processUser(process.get());
    if (!theirs)
        return std::unexpected(theirs.error());
    auto ours = processUser(::GetCurrentProcess());
    if (!ours)
        return std::unexpected(ours.error());
    return ::EqualSid(sidOf(*theirs), sidOf(*ours)) != 0 &&
           sessionOf(server) == sessionOf(::GetCurrentProcessId());
}

std::optional<size_t> trayToolTipLimit() {
    return 127;
}

}  // namespace vorna::platform
