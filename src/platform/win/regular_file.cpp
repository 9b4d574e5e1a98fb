// Bounded reading of regular files on Windows.
#include <string>

#include "platform/platform.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

namespace {

// Closes the file on each way out of readRegularFile, including a failing sink. CreateFileW marks
// failure with INVALID_HANDLE_VALUE, so that is the value to leave alone.
struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

// Turns a Windows error code into a kind callers can test. A missing folder on the way counts as
// FileNotFound just like a missing file.
std::unexpected<Error> openFailure(const std::string& name, DWORD code) {
    ErrorKind kind = ErrorKind::Other;
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        kind = ErrorKind::FileNotFound;
    else if (code == ERROR_ACCESS_DENIED)
        kind = ErrorKind::PermissionDenied;
    return fail("open " + name + ": " + win::systemErrorText(code), kind);
}

std::string tooLarge(uint64_t maxBytes) {
    return "the file is larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

// Hands the file to the sink in pieces of at most 64 KiB. Each view points into a local buffer
// that the next read overwrites, so the sink must copy what it keeps. Pieces already delivered are
// not taken back when a later step fails.
Outcome readRegularFile(const std::filesystem::path& path, uint64_t maxBytes,
                        const FilePieceSink& sink) {
    const std::string name = win::pathText(path);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return openFailure(name, GetLastError());
    // Checked before opening, because CreateFileW refuses a directory with ERROR_ACCESS_DENIED,
    // which would be reported as a lack of permission.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return fail("read " + name + ": is a directory");

    const HandleCloser file{CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE)
        return openFailure(name, GetLastError());
    // Pipes, consoles and other devices are not files to read whole.
    if (GetFileType(file.handle) != FILE_TYPE_DISK)
        return fail("read " + name + ": is not a regular file");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.handle, &size))
        return fail("stat " + name + ": " + win::systemErrorText(GetLastError()));
    // Refuses a file known to be too large before the sink gets anything. A file of exactly
    // maxBytes is accepted.
    if (static_cast<uint64_t>(size.QuadPart) > maxBytes)
        return fail("read " + name + ": " + tooLarge(maxBytes), ErrorKind::TooLarge);

    char buffer[64 * 1024];
    uint64_t total = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.handle, buffer, sizeof buffer, &got, nullptr))
            return fail("read " + name + ": " + win::systemErrorText(GetLastError()));
        if (got == 0)
            return {};
        total += got;
        // Counted again because other processes may write to the file while it is read. With a
        // limit of 100000, a first piece of 65536 passes; if the next brings the total to 100001,
        // it is refused without reaching the sink.
        if (total > maxBytes)
            return fail("read " + name + ": " + tooLarge(maxBytes), ErrorKind::TooLarge);
        if (auto taken = sink(std::string_view(buffer, got)); !taken)
            return taken;
    }
}

}  // namespace vorna::platform
