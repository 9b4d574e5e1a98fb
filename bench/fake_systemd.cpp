// A stand-in for systemd on a private bus, for measuring the program where no systemd runs:
// answers the state of zerotier-one.service from a file until it is ended.
//
//   fake_systemd <bus address> <state file>
#include "support/posix/fake_systemd.h"

#include <signal.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fake_systemd <bus address> <state file>\n");
        return 2;
    }
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);  // also for the serving thread
    vorna::test::FakeSystemd systemd(argv[1], "zerotier-one.service", argv[2]);
    if (!systemd.serving()) {
        std::fprintf(stderr, "fake_systemd: cannot serve on %s\n", argv[1]);
        return 1;
    }
    std::printf("serving\n");
    std::fflush(stdout);
    int signal = 0;
    sigwait(&ending, &signal);
    return 0;
}
