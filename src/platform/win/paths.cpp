// Where the service's files and the saved-networks file live on Windows.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win/handle.h"
#include "platform/win/service_files.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

namespace {
// The folder that holds the given one, read off its text: the library's lexically_normal()
// and root_path() do not know the "\\server\share" root of a network share, where a
// redirected AppData lives, and shorten it to "\server". None for a root or a name of "."
// or "..".
std::optional<std::wstring> parentFolder(std::wstring text) {
    const auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    while (!text.empty() && isSeparator(text.back()))
        text.pop_back();
    const size_t cut = text.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut == 0 || isSeparator(text[cut - 1]))
        return std::nullopt;
    const std::wstring last = text.substr(cut + 1);
    if (last.empty() || last == L"." || last == L".." || last.back() == L':')
        return std::nullopt;
    return text.substr(0, cut + 1);  // with its separator: "C:\\" stays the drive's root
}
}  // namespace

std::filesystem::path serviceHomeDir() {
    const auto overridden = win::environmentVariable(L"VORNA_SERVICE_HOME");
    if (overridden && !overridden->empty())
        return std::filesystem::path(*overridden);
    return win::standardServiceHome();
}

std::filesystem::path savedNetworksPath(std::string_view fileName) {
    const std::filesystem::path name(win::toWide(fileName));
    const auto appData = win::environmentVariable(L"APPDATA");
    if (appData && !appData->empty()) {
        // "..\Local\ZeroTier\" beside the roaming folder: AppData\Roaming becomes AppData\Local.
        if (const auto parent = parentFolder(*appData))
            return (std::filesystem::path(*parent) / L"Local" / L"ZeroTier" / name)
                .make_preferred();
        return (std::filesystem::path(*appData) / L".." / L"Local" / L"ZeroTier" / name)
            .lexically_normal();
    }
    return std::filesystem::path(L"..") / L"Local" / L"ZeroTier" / name;
}

std::filesystem::path userConfigDir() {
    const auto appData = win::environmentVariable(L"APPDATA");
    if (appData && !appData->empty())
        return std::filesystem::path(*appData) / L"vorna";
    return std::filesystem::path(L"vorna");
}

std::optional<std::filesystem::path> userAutostartDir() {
    return std::nullopt;
}

std::filesystem::path programStateDir() {
    const auto localAppData = win::environmentVariable(L"LOCALAPPDATA");
    if (localAppData && !localAppData->empty())
        return std::filesystem::path(*localAppData) / L"VORNA";
    return std::filesystem::path(L"VORNA");
}

bool mayWrite(const std::filesystem::path& folder) {
    // The folder's access list decides, which no attribute shows: a file made there and gone
    // again when its handle closes is the answer.
    const std::filesystem::path probe =
        folder / (L".vorna-write-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                  std::to_wstring(::GetTickCount64()));
    const win::Handle file(
        ::CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE |
                          FILE_FLAG_OPEN_REPARSE_POINT,
                      nullptr));
    return file.valid();
}

bool mayReplace(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    if (!mayWrite(folder.empty() ? std::filesystem::path(L".") : folder))
        return false;
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    // A file the service made is readable by its users, not theirs to remove: the rename over
    // it would be refused.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const win::Handle opened(
        ::CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return opened.valid();
}

Result<std::filesystem::path> userTokenCopyPath() {
    const std::filesystem::path folder = programStateDir();
    if (!folder.is_absolute()) {
        return fail(
            "LOCALAPPDATA is not set to an absolute path: there is no place for the user's copy "
            "of the service token");
    }
    return folder / L"authtoken.secret";
}

ArchiveForm nativeArchiveForm() {
    // Explorer opens a zip by itself; a tar needs another program.
    return ArchiveForm::Zip;
}

}  // namespace vorna::platform
