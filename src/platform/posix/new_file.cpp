// New files on POSIX: O_EXCL makes the file ours alone, and with O_NOFOLLOW nothing already at
// the path, a link included, is ever written through.
#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/system_calls.h"

namespace vorna::platform {

Result<NewFile> NewFile::create(const std::filesystem::path& path, NewFileOptions options) {
    // A private file has its mode from the first moment, so nobody else can open it in between.
    const mode_t mode = options.userOnly ? S_IRUSR | S_IWUSR : 0666;
    const int fd = posix::retryOnInterrupt([&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    });
    if (fd < 0) {
        const int code = errno;
        return fail("create " + path.string() + ": " + errnoText(code, "cannot open"),
                    errnoKind(code));
    }
    return NewFile(path, fd, options.durable);
}

Outcome NewFile::write(std::string_view piece) {
    if (!isOpen())
        return fail("write " + path_.string() + ": the file is not open");
    if (const int code = posix::writeAll(static_cast<int>(native_), piece); code != 0)
        return fail("write " + path_.string() + ": " + errnoText(code, "write failed"),
                    errnoKind(code));
    return {};
}

Outcome NewFile::closeNative() {
    const int fd = static_cast<int>(std::exchange(native_, kNone));
    const char* step = "write";
    int code = 0;
    if (durable_ && ::fsync(fd) != 0) {
        step = "sync";
        code = errno;
    }
    // A delayed write error (a full disk over NFS, say) shows only at close.
    if (::close(fd) != 0 && code == 0 && errno != EINTR)
        code = errno;
    if (code != 0) {
        return fail(
            std::string(step) + " " + path_.string() + ": " + errnoText(code, "write failed"),
            errnoKind(code));
    }
    return {};
}

void NewFile::removeFile() {
    ::unlink(path_.c_str());
}

}  // namespace vorna::platform
