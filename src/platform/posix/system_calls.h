#pragma once
// What every POSIX caller of open, read, write, poll or waitpid needs, written once: a call cut
// short by a signal handler is made again, a write goes on until every byte is out, and a
// descriptor is closed by its owner.
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace vorna::platform::posix {

// Makes call() again for as long as it fails with EINTR: a signal handler ran meanwhile (the
// quit handler, say), which says nothing about the call itself. Not for close(), which on
// Linux has released the descriptor even when it reports EINTR, nor for a wait whose timeout
// must shrink as time passes (that loop keeps its own deadline).
template <class Call>
auto retryOnInterrupt(Call call) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

// Writes every byte of bytes to fd, however many calls that takes. 0 when all went out,
// otherwise the errno value of the failed write (EIO for a write that took nothing). Only
// async-signal-safe calls: a child between fork and exec may use it.
inline int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put =
            retryOnInterrupt([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (put <= 0)
            return put < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return 0;
}

// Owns a file descriptor (-1: none) and closes it at its end.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

}  // namespace vorna::platform::posix
