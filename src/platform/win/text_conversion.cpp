#include "platform/win/text_conversion.h"

#include <vector>

namespace vorna::platform::win {

std::wstring toWide(std::string_view text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // An explicit size is passed, so the text needs no terminating zero, the length counts none,
    // and a NUL inside is converted like any other character.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string toUtf8(std::wstring_view text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string narrow(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string pathText(const std::filesystem::path& path) {
    return toUtf8(path.native());
}

// Tells an unset variable (nullopt) from one that is set but empty. Any other failure also gives
// the empty string.
std::optional<std::wstring> environmentVariable(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length =
            ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            // A length of 0 is ambiguous, and an empty value need not set an error. That is why
            // the last error is cleared before each call.
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;
            return std::wstring();
        }
        // A 300-character value does not fit the first 256: the call returns 301, the string grows
        // to that, and the next call returns 300. It is a loop because the variable may grow in
        // between.
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);  // the size needed, with the terminating zero
    }
}

std::string systemErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) {
        std::wstring_view message(buffer, length);
        // System messages end in a line break, which would split the one-line errors they are put
        // into.
        while (!message.empty() &&
               (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
            message.remove_suffix(1);
        }
        text = toUtf8(message);
    }
    // FormatMessageW allocated this buffer itself, and LocalFree is the matching release.
    if (buffer != nullptr)
        ::LocalFree(buffer);
    if (text.empty())
        text = "system error " + std::to_string(code);
    return text;
}

ErrorKind fileErrorKind(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ErrorKind::FileNotFound;
        case ERROR_ACCESS_DENIED:
            return ErrorKind::PermissionDenied;
        default:
            return ErrorKind::Other;
    }
}

}  // namespace vorna::platform::win
