// Start-up to a mapped window: starts a program on the X display of DISPLAY and prints the
// milliseconds from its start to the first map of a top-level window (without a window
// manager, the program's own first window), then the CPU milliseconds the program had used by
// then (a figure that a busy machine does not inflate), then ends the program.
//
//   mapped_probe <timeout seconds> <program> [arguments...]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mapped_probe <timeout seconds> <program> [arguments...]\n");
        return 2;
    }
    const int timeoutMs = std::atoi(argv[1]) * 1000;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "mapped_probe: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask));

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // Only the figure goes to the standard output.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 1;
    pollfd watch{xcb_get_file_descriptor(x), POLLIN, 0};
    while (true) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (waited.count() > timeoutMs) {
            std::fprintf(stderr, "mapped_probe: no window mapped\n");
            break;
        }
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(x),
                                                                         &std::free);
        if (!event) {
            if (xcb_connection_has_error(x))
                break;
            poll(&watch, 1, 50);
            continue;
        }
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            continue;
        const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
        if (mapped->override_redirect)
            continue;
        const auto elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        clockid_t childClock;
        timespec used{};
        if (clock_getcpuclockid(child, &childClock) == 0)
            clock_gettime(childClock, &used);
        std::printf("%.1f %.1f\n", elapsed.count(), used.tv_sec * 1e3 + used.tv_nsec / 1e6);
        status = 0;
        break;
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    return status;
}
