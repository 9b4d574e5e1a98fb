// New files on POSIX: O_EXCL makes the file ours alone, and with O_NOFOLLOW nothing already at
// the path, a link included, is ever written through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/system_calls.h"

namespace vorna::platform {

Outcome writeNewFile(const std::filesystem::path& path, std::string_view content,
                     NewFileOptions options) {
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
    const char* step = "write";
    int code = posix::writeAll(fd, content);
    if (code == 0 && options.durable && ::fsync(fd) != 0) {
        step = "sync";
        code = errno;
    }
    // A delayed write error (a full disk over NFS, say) shows only at close.
    if (::close(fd) != 0 && code == 0 && errno != EINTR)
        code = errno;
    if (code != 0) {
        ::unlink(path.c_str());
        return fail(
            std::string(step) + " " + path.string() + ": " + errnoText(code, "write failed"),
            errnoKind(code));
    }
    return {};
}

}  // namespace vorna::platform
