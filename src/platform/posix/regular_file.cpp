// Bounded reading of regular files on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"
#include "platform/posix/system_calls.h"

namespace vorna::platform {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "is a directory";
    if (S_ISFIFO(mode))
        return "is a named pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a regular file";
    if (S_ISSOCK(mode))
        return "is a socket, not a regular file";
    return "is not a regular file";
}

std::string tooLarge(uint64_t maxBytes) {
    return "the file is larger than " + std::to_string(maxBytes) + " bytes";
}

// The caller's errno arrives as a copy, so the text and the kind come from the same code even if
// building the message changes errno.
std::unexpected<Error> openFailure(const std::string& name, int code) {
    return fail("open " + name + ": " + errnoText(code), errnoKind(code));
}

}  // namespace

Outcome readRegularFile(const std::filesystem::path& path, uint64_t maxBytes,
                        const FilePieceSink& sink) {
    const std::string name = path.string();
    // Looked at before opening: opening a pipe waits for a writer, and opening some devices
    // has effects of its own.
    struct stat before {};
    if (::stat(name.c_str(), &before) != 0)
        return openFailure(name, errno);
    if (!S_ISREG(before.st_mode))
        return fail("read " + name + ": " + kindOf(before.st_mode));

    // Non-blocking, so that a pipe swapped in after the look above still cannot hold us.
    const posix::FileDescriptor file(posix::retryOnInterrupt(
        [&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
    if (file.get() < 0)
        return openFailure(name, errno);
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        return fail("stat " + name + ": " + errnoText(errno), errnoKind(errno));
    if (!S_ISREG(opened.st_mode))
        return fail("read " + name + ": " + kindOf(opened.st_mode));
    if (static_cast<uint64_t>(opened.st_size) > maxBytes)
        return fail("read " + name + ": " + tooLarge(maxBytes), ErrorKind::TooLarge);

    char buffer[64 * 1024];
    uint64_t total = 0;
    for (;;) {
        const ssize_t got =
            posix::retryOnInterrupt([&] { return ::read(file.get(), buffer, sizeof buffer); });
        if (got < 0) {
            return fail("read " + name + ": " + errnoText(errno));
        }
        if (got == 0)
            return {};
        total += static_cast<uint64_t>(got);
        if (total > maxBytes)
            return fail("read " + name + ": " + tooLarge(maxBytes), ErrorKind::TooLarge);
        if (auto taken = sink(std::string_view(buffer, static_cast<size_t>(got))); !taken)
            return taken;
    }
}

}  // namespace vorna::platform
