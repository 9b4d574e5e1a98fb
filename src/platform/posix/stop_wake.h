#pragma once
// A descriptor that becomes readable when a stop is requested, for a poll that must end then
// (a child's output, a socket): while the object lives, a stop request writes a byte into a
// pipe of its own.
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <stop_token>

namespace vorna::platform::posix {

class StopWake {
  public:
    // No pipe at all for a stop that can never come.
    explicit StopWake(const std::stop_token& stop) {
        if (!stop.stop_possible())
            return;
        if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
            fds_[0] = fds_[1] = -1;
            failed_ = true;
            return;
        }
        // Runs at once when the stop was requested already.
        onStop_.emplace(stop, Wake{fds_[1]});
    }
    ~StopWake() {
        onStop_.reset();  // no write can come after this
        for (const int fd : fds_) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    StopWake(const StopWake&) = delete;
    StopWake& operator=(const StopWake&) = delete;

    // False when the pipe could not be made (errno says why).
    bool ready() const { return !failed_; }
    // The end to poll for POLLIN; -1 when no stop can come.
    int fd() const { return fds_[0]; }

  private:
    struct Wake {
        int fd;
        void operator()() const {
            const char byte = 1;
            // A full pipe already says what one more byte would.
            (void)!::write(fd, &byte, 1);
        }
    };

    int fds_[2] = {-1, -1};
    bool failed_ = false;
    std::optional<std::stop_callback<Wake>> onStop_;
};

}  // namespace vorna::platform::posix
