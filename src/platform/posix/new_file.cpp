// A new file written whole on POSIX: O_EXCL makes it ours alone.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace vorna::platform {

Outcome writeNewFile(const std::filesystem::path& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int code = errno;
        return fail("create " + path.string() + ": " + errnoText(code, "cannot open"),
                    errnoKind(code));
    }
    const char* bytes = content.data();
    size_t left = content.size();
    int code = 0;
    while (left > 0) {
        const ssize_t put = ::write(fd, bytes, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            code = put < 0 ? errno : EIO;
            break;
        }
        bytes += put;
        left -= static_cast<size_t>(put);
    }
    // A delayed write error (a full disk over NFS, say) shows only at close.
    if (::close(fd) != 0 && code == 0 && errno != EINTR)
        code = errno;
    if (code != 0) {
        ::unlink(path.c_str());
        return fail("write " + path.string() + ": " + errnoText(code, "write failed"));
    }
    return {};
}

}  // namespace vorna::platform
