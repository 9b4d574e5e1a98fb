// New files on Windows: CREATE_NEW makes the file ours alone and never opens one, or a link,
// that is already there. (The C runtime that mingw-w64 builds on cannot open a stream
// exclusively, so std::ios::noreplace fails there.) A file made private takes the user's
// folder's permissions, which only the user may read.
#include "platform/new_file.h"

#include <windows.h>

#include <utility>

#include "platform/win/handle_io.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

namespace {
HANDLE handleOf(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}
}  // namespace

Result<NewFile> NewFile::create(const std::filesystem::path& path, NewFileOptions options) {
    // FILE_FLAG_OPEN_REPARSE_POINT: a link of that name is a name that is taken, not a way to
    // a file elsewhere (CREATE_NEW alone makes the target of a link that points nowhere).
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        return fail("create " + win::pathText(path) + ": " + win::systemErrorText(code),
                    win::fileErrorKind(code));
    }
    return NewFile(path, reinterpret_cast<Native>(file), options.durable);
}

Outcome NewFile::write(std::string_view piece) {
    if (!isOpen())
        return fail("write " + win::pathText(path_) + ": the file is not open");
    if (auto written = win::writeAll(handleOf(native_), piece); !written)
        return fail("write " + win::pathText(path_) + ": " + written.error().text);
    return {};
}

Outcome NewFile::closeNative() {
    const HANDLE file = handleOf(std::exchange(native_, kNone));
    const char* step = "write";
    DWORD code = ERROR_SUCCESS;
    if (durable_ && !::FlushFileBuffers(file)) {
        step = "sync";
        code = ::GetLastError();
    }
    if (!::CloseHandle(file) && code == ERROR_SUCCESS)
        code = ::GetLastError();
    if (code != ERROR_SUCCESS) {
        return fail(std::string(step) + " " + win::pathText(path_) + ": " +
                    win::systemErrorText(code));
    }
    return {};
}

void NewFile::removeFile() {
    ::DeleteFileW(path_.c_str());
}

}  // namespace vorna::platform
