// The programs started at login: the current user's Run key, and the marks that the system's
// startup settings (Task Manager, the Settings app) keep beside it in StartupApproved\Run.
#include "platform/login_start.h"

#include <windows.h>

#include "platform/win/text_conversion.h"

namespace vorna::platform {

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

class Key {
  public:
    Key() = default;
    ~Key() {
        if (key_ != nullptr)
            ::RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return key_; }
    HKEY* put() { return &key_; }

  private:
    HKEY key_ = nullptr;
};

std::string keyText(const wchar_t* key) {
    return "HKCU\\" + win::toUtf8(key);
}

std::unexpected<Error> registryError(const char* step, const wchar_t* key, std::string_view name,
                                     LSTATUS code) {
    return fail(std::string(step) + " " + keyText(key) + "\\" + std::string(name) + ": " +
                win::systemErrorText(static_cast<DWORD>(code)));
}

// The value's bytes; none when the key or the value does not exist.
Result<std::optional<std::string>> readValue(const wchar_t* keyPath, std::string_view name,
                                             DWORD& type) {
    Key key;
    LSTATUS status = ::RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, key.put());
    if (status == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    if (status != ERROR_SUCCESS)
        return registryError("open", keyPath, name, status);
    const std::wstring wideName = win::toWide(name);
    std::string data(256, '\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(data.size());
        status = ::RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type,
                                    reinterpret_cast<BYTE*>(data.data()), &size);
        if (status == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (status == ERROR_MORE_DATA) {
            data.resize(size);
            continue;
        }
        if (status != ERROR_SUCCESS)
            return registryError("read", keyPath, name, status);
        data.resize(size);
        return data;
    }
}

// The text of a string value, which need not end with its terminating zero.
std::string stringValue(const std::string& data) {
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    data.copy(reinterpret_cast<char*>(text.data()), text.size() * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return win::toUtf8(text);
}

Outcome deleteValue(const wchar_t* keyPath, std::string_view name) {
    Key key;
    LSTATUS status = ::RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_SET_VALUE, key.put());
    if (status == ERROR_FILE_NOT_FOUND)
        return {};
    if (status != ERROR_SUCCESS)
        return registryError("open", keyPath, name, status);
    status = ::RegDeleteValueW(key.get(), win::toWide(name).c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return registryError("delete", keyPath, name, status);
    return {};
}

}  // namespace

bool hasLoginStartList() {
    return true;
}

Result<std::optional<LoginStartEntry>> readLoginStart(std::string_view name) {
    DWORD type = 0;
    const auto command = readValue(kRunKey, name, type);
    if (!command)
        return std::unexpected(command.error());
    if (!*command)
        return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return fail("read " + keyText(kRunKey) + "\\" + std::string(name) + ": not a text");
    LoginStartEntry entry{stringValue(**command), false};
    // The mark's first byte is even for an entry that starts (2, 6) and odd for one switched off
    // (3, 7, followed by the moment it was). No mark: it starts.
    DWORD markType = 0;
    const auto mark = readValue(kApprovedKey, name, markType);
    if (mark && *mark && markType == REG_BINARY && !(*mark)->empty())
        entry.switchedOff = (static_cast<unsigned char>((**mark)[0]) & 1) != 0;
    return entry;
}

Outcome writeLoginStart(std::string_view name, std::string_view command) {
    Key key;
    LSTATUS status = ::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE,
                                       nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS)
        return registryError("open", kRunKey, name, status);
    const std::wstring text = win::toWide(command);
    status = ::RegSetValueExW(key.get(), win::toWide(name).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
        return registryError("write", kRunKey, name, status);
    // Switched on here: a mark that the system's settings left says otherwise.
    return deleteValue(kApprovedKey, name);
}

Outcome removeLoginStart(std::string_view name) {
    if (auto removed = deleteValue(kRunKey, name); !removed)
        return removed;
    return deleteValue(kApprovedKey, name);
}

}  // namespace vorna::platform
