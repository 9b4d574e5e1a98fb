#include "platform/win/service_files.h"

#include <windows.h>

#include "platform/win/handle.h"
#include "platform/win/handle_io.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform::win {

namespace {

// A path as the system writes a file's final place: the "\\?\" prefix taken off.
std::wstring withoutLongPrefix(std::wstring path) {
    if (path.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\"))
        return path.substr(4);
    return path;
}

Result<std::wstring> fullPath(const std::filesystem::path& path) {
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length =
        size == 0 ? 0 : ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return fail("GetFullPathNameW " + pathText(path) + ": " +
                    systemErrorText(::GetLastError()));
    full.resize(length);
    return full;
}

Result<std::wstring> finalPath(HANDLE file) {
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD size = ::GetFinalPathNameByHandleW(file, nullptr, 0, flags);
    std::wstring final(size, L'\0');
    const DWORD length =
        size == 0 ? 0 : ::GetFinalPathNameByHandleW(file, final.data(), size, flags);
    if (length == 0 || length >= size)
        return fail("GetFinalPathNameByHandleW: " + systemErrorText(::GetLastError()));
    final.resize(length);
    return withoutLongPrefix(std::move(final));
}

// The open file is a plain file with one name, and that name is path: no link or junction on
// the way led the open elsewhere.
Outcome checkPlainFileAt(HANDLE file, const std::filesystem::path& path) {
    const std::string shown = pathText(path);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file, &information))
        return fail(shown + ": GetFileInformationByHandle: " + systemErrorText(::GetLastError()));
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return fail(shown + ": a link, not a file");
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return fail(shown + ": a folder, not a file");
    if (information.nNumberOfLinks != 1)
        return fail(shown + ": the file has other names too");
    const auto expected = fullPath(path);
    if (!expected)
        return std::unexpected(expected.error());
    const auto reached = finalPath(file);
    if (!reached)
        return fail(shown + ": " + reached.error().text);
    if (::CompareStringOrdinal(expected->c_str(), -1, reached->c_str(), -1, TRUE) != CSTR_EQUAL)
        return fail(shown + ": the path leads to " + toUtf8(*reached));
    return {};
}

}  // namespace

std::filesystem::path standardServiceHome() {
    return std::filesystem::path(L"C:\\ProgramData\\ZeroTier\\One");
}

Result<std::string> readServiceFile(const std::filesystem::path& file, size_t limit) {
    const std::string shown = pathText(file);
    // The service may hold the file open; this read must not stand in its way.
    Handle handle(::CreateFileW(file.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) {
        const DWORD code = ::GetLastError();
        return fail("open " + shown + ": " + systemErrorText(code), fileErrorKind(code));
    }
    if (auto plain = checkPlainFileAt(handle.get(), file); !plain)
        return fail("open " + plain.error().text);
    std::string content;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr))
            return fail("read " + shown + ": " + systemErrorText(::GetLastError()));
        if (got == 0)
            return content;
        content.append(buffer, got);
        if (content.size() > limit) {
            return fail("read " + shown + ": larger than " + std::to_string(limit) + " bytes",
                        ErrorKind::TooLarge);
        }
    }
}

Outcome installServiceFile(const std::filesystem::path& target, std::string_view content) {
    std::filesystem::path temporary = target;
    temporary += L".vorna-" + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
    const std::string shown = pathText(temporary);
    // CREATE_NEW without following a link: the file is this call's own, where it was meant.
    Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        const DWORD code = ::GetLastError();
        return fail("create " + shown + ": " + systemErrorText(code), fileErrorKind(code));
    }
    Outcome written = checkPlainFileAt(file.get(), temporary);
    if (written) {
        written = writeAll(file.get(), content);
        if (written && !::FlushFileBuffers(file.get()))
            written = fail(systemErrorText(::GetLastError()));
        if (!written)
            written = fail("write " + shown + ": " + written.error().text);
    }
    if (!written) {
        FILE_DISPOSITION_INFO remove{TRUE};
        ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &remove, sizeof remove);
        return written;
    }
    file.reset();
    if (!::MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        return fail("rename " + shown + " to " + pathText(target) + ": " + systemErrorText(code),
                    fileErrorKind(code));
    }
    return {};
}

}  // namespace vorna::platform::win
