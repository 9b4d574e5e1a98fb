// Where the service's files and the saved-networks file live on Windows.
#include <io.h>

#include "platform/platform.h"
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
    return std::filesystem::path(L"C:\\ProgramData\\ZeroTier\\One");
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

std::filesystem::path userStateDir() {
    const auto localAppData = win::environmentVariable(L"LOCALAPPDATA");
    if (localAppData && !localAppData->empty())
        return std::filesystem::path(*localAppData);
    return std::filesystem::path(L".");
}

bool mayWrite(const std::filesystem::path& folder) {
    return ::_waccess(folder.c_str(), 2) == 0;  // 2: write permission
}

Result<std::filesystem::path> userTokenCopyPath() {
    return fail("this system keeps no user copy of the service token");
}

ArchiveForm nativeArchiveForm() {
    // Explorer opens a zip by itself; a tar needs another program.
    return ArchiveForm::Zip;
}

}  // namespace vorna::platform
