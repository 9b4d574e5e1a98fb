// SIGINT and SIGTERM as quit requests. The handler may do next to nothing (async-signal-safe
// calls only), so it writes a byte into a pipe; a thread of the watch sleeps in read() on the
// other end and calls onQuit for each byte. Until a signal comes nobody wakes up.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/platform.h"
#include "platform/posix/system_calls.h"

namespace vorna::platform {

namespace {

constexpr std::array kQuitSignals{SIGINT, SIGTERM};
constexpr char kQuitByte = 'q';
constexpr char kEndByte = 'e';

// The pipe's write end while a watch exists. A lock-free atomic is safe to read in a handler.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onQuitSignal(int /*signal*/) {
    const int saved = errno;  // the interrupted code may be about to read errno
    const int fd = signalPipe.load();
    if (fd >= 0) {
        // Non-blocking: with the pipe full, a request is pending already.
        const ssize_t written = ::write(fd, &kQuitByte, 1);
        (void)written;
    }
    errno = saved;
}

}  // namespace

struct QuitRequestWatch::State {
    int readEnd = -1;
    int writeEnd = -1;
    std::array<struct sigaction, kQuitSignals.size()> before{};
    std::atomic<bool> ending{false};
    std::function<void()> onQuit;
    std::thread reader;

    void readRequests() {
        for (;;) {
            char byte = 0;
            const ssize_t got = posix::retryOnInterrupt([&] { return ::read(readEnd, &byte, 1); });
            if (got <= 0 || ending.load() || byte == kEndByte)
                return;
            onQuit();
        }
    }
};

QuitRequestWatch::QuitRequestWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

QuitRequestWatch::~QuitRequestWatch() {
    for (size_t i = 0; i < kQuitSignals.size(); ++i)
        ::sigaction(kQuitSignals[i], &state_->before[i], nullptr);
    signalPipe.store(-1);
    state_->ending.store(true);
    // When the pipe is full the reader has bytes to wake up for and sees `ending` anyway.
    const ssize_t written = ::write(state_->writeEnd, &kEndByte, 1);
    (void)written;
    state_->reader.join();
    ::close(state_->readEnd);
    ::close(state_->writeEnd);
}

Result<std::unique_ptr<QuitRequestWatch>> watchQuitRequests(std::function<void()> onQuit) {
    if (signalPipe.load() >= 0)
        return fail("quit requests: already watched");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return fail("quit requests: pipe: " + errnoText(errno));
    // Only the handler's end must never block; the reader sleeps on its own end.
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    auto state = std::make_unique<QuitRequestWatch::State>();
    state->readEnd = ends[0];
    state->writeEnd = ends[1];
    state->onQuit = std::move(onQuit);
    QuitRequestWatch::State* watched = state.get();
    state->reader = std::thread([watched] { watched->readRequests(); });
    signalPipe.store(watched->writeEnd);

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Other threads' system calls go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kQuitSignals.size(); ++i)
        ::sigaction(kQuitSignals[i], &action, &state->before[i]);
    return std::make_unique<QuitRequestWatch>(std::move(state));
}

}  // namespace vorna::platform
