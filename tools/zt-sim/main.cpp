// zt-sim: a stand-alone simulator of the ZeroTier One service's local API.
//
//   zt-sim --home DIR [--port P] [--networks N] [--peers N] [--members N] [--names A,B,...]
//   zt-sim --home DIR --set-status NETWORK_ID STATUS
//
// Writes the service's files into DIR, listens on 127.0.0.1 (on a free port unless --port is
// given; the port taken goes into DIR/zerotier-one.port) and serves until SIGTERM or SIGINT.
// Memberships are kept in DIR/zt-sim-networks.json, so a restart in the same home keeps the
// networks joined and left before it (and ignores --networks and --names). The second form
// tells a running simulator to report a network status, as a controller's refusal would.
// The adapters' neighbour table and counters go into DIR as they change (sim_members.h).
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "sim_control.h"
#include "sim_home.h"
#include "sim_options.h"
#include "sim_server.h"
#include "sim_state.h"

int main(int argc, char** argv) {
    const zt_sim::Parsed parsed =
        zt_sim::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        if (parsed.error.empty()) {
            std::fputs(zt_sim::usage, stdout);
            return 0;
        }
        std::fprintf(stderr, "zt-sim: %s\n%s", parsed.error.c_str(), zt_sim::usage);
        return 2;
    }
    const zt_sim::Options& options = *parsed.options;
    if (options.setStatus) {
        return zt_sim::sendStatusChange(options.home, options.setStatus->first,
                                        options.setStatus->second);
    }

    // The stop signals are taken by one thread with sigwait; every other thread (the server's
    // pool included) inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    const auto home = zt_sim::prepareHome(options.home, error);
    if (!home) {
        std::fprintf(stderr, "zt-sim: %s\n", error.c_str());
        return 1;
    }
    std::error_code ignored;
    const std::filesystem::path homeDir = std::filesystem::absolute(options.home, ignored);
    zt_sim::SimState state({homeDir.string(), home->address, home->publicIdentity},
                           options.networks, options.peers, options.names,
                           homeDir / "zt-sim-networks.json", options.members);

    httplib::Server server;
    zt_sim::installRoutes(server, state, home->token);
    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "zt-sim: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    if (!zt_sim::writePortFile(options.home, port, error)) {
        std::fprintf(stderr, "zt-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("zt-sim: listening on http://127.0.0.1:%d, home %s, %d networks, %d peers\n", port,
                homeDir.c_str(), options.networks, options.peers);
    std::fflush(stdout);

    // The machine's tables that the simulated traffic fills: the counters ten times a second,
    // so a reader that samples once a second sees totals at most 0.1 s old (its rates within a
    // tenth), the neighbour table once a second.
    const auto started = std::chrono::steady_clock::now();
    int tick = 0;
    const auto writeTables = [&] {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::string ignored;
        if (tick++ % 10 == 0)
            zt_sim::replaceFile(homeDir / "zt-sim-neighbours.txt", state.neighbourTable(), ignored);
        zt_sim::replaceFile(homeDir / "zt-sim-net-dev.txt", state.adapterCounters(seconds),
                            ignored);
    };
    writeTables();
    std::mutex tickLock;
    std::condition_variable tickWake;
    bool ending = false;
    std::thread ticker([&] {
        std::unique_lock lock(tickLock);
        while (!tickWake.wait_for(lock, std::chrono::milliseconds(100), [&] { return ending; })) {
            lock.unlock();
            writeTables();
            lock.lock();
        }
    });

    std::atomic<bool> serving = true;
    std::thread stopper([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        // stop() reaches only a server whose loop has begun.
        while (serving && !server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        server.stop();
    });
    const bool listened = server.listen_after_bind();
    serving = false;
    pthread_kill(stopper.native_handle(), SIGTERM);  // wakes the stopper when nothing else did
    stopper.join();
    {
        std::lock_guard guard(tickLock);
        ending = true;
    }
    tickWake.notify_all();
    ticker.join();

    std::printf("zt-sim: stopped\n");
    return listened ? 0 : 1;
}
