// The Linux adapter counters: the /proc/net/dev table, and the sampler on the real loopback.
#include "platform/posix/proc_net_dev.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include "core/traffic/net_io_stats.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

using namespace std::chrono_literals;

// The two heading lines of the table, which the parser has to pass over. The tests put them before
// their own rows so that a failure can only come from the row.
const char* const header =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs "
    "drop fifo colls carrier compressed\n";

// After the colon come eight receive columns and then eight transmit columns, so bytes sent is the
// ninth number. The eth0 row holds different values throughout, so a column read from the wrong
// place shows up: 11 and 12 are the receive errors and drops, 21 and 22 the transmit ones.
TEST(ProcNetDev, ReadsTheReceiveAndTransmitColumnsOfEveryInterface) {
    const std::string text =
        std::string(header) +
        "    lo:    3267      29    0    0    0     0          0         0     3268      30    0 "
        "   0    0     0       0          0\n"
        "  eth0: 97462710123456 1964 11 12 13 14 15 16 77015 995 21 22 23 24 25 26\n"
        "ztmjfmfyq5:18446744073709551615 1 2 3 0 0 0 0 4 5 6 7 0 0 0 0\n";
    const auto adapters = platform::parseProcNetDev(text);
    ASSERT_TRUE(adapters) << adapters.error().text;
    ASSERT_EQ(adapters->size(), 3u);

    const SNetIOStat& lo = (*adapters)[0];
    EXPECT_EQ(lo.Name, "lo");
    EXPECT_EQ(lo.BytesRecv, 3267u);
    EXPECT_EQ(lo.PacketsRecv, 29u);
    EXPECT_EQ(lo.BytesSent, 3268u);
    EXPECT_EQ(lo.PacketsSent, 30u);

    const SNetIOStat& eth = (*adapters)[1];
    EXPECT_EQ(eth.Name, "eth0");
    EXPECT_EQ(eth.BytesRecv, 97462710123456u);
    EXPECT_EQ(eth.PacketsRecv, 1964u);
    EXPECT_EQ(eth.ErrorsIn, 11u);
    EXPECT_EQ(eth.DropsIn, 12u);
    EXPECT_EQ(eth.BytesSent, 77015u);
    EXPECT_EQ(eth.PacketsSent, 995u);
    EXPECT_EQ(eth.ErrorsOut, 21u);
    EXPECT_EQ(eth.DropsOut, 22u);

    // A name run together with its first number, and the largest 64-bit counter.
    const SNetIOStat& zt = (*adapters)[2];
    EXPECT_EQ(zt.Name, "ztmjfmfyq5");
    EXPECT_EQ(zt.BytesRecv, 18446744073709551615u);
    EXPECT_EQ(zt.BytesSent, 4u);
    EXPECT_EQ(zt.DropsOut, 7u);
}

// An empty list is a success, distinct from the error that an unreadable row gives.
TEST(ProcNetDev, HeadersAloneMeanNoAdapters) {
    const auto adapters = platform::parseProcNetDev(header);
    ASSERT_TRUE(adapters);
    EXPECT_TRUE(adapters->empty());
}

TEST(ProcNetDev, RejectsLinesItCannotRead) {
    // In turn: too few columns, a last column that is no number, a counter one above the largest
    // 64-bit value, and an empty name. One such row makes the whole parse fail instead of being
    // skipped.
    for (const char* line : {"eth0: 1 2 3\n", "eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 x\n",
                             "eth0: 18446744073709551616 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n",
                             ": 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n"}) {
        const auto adapters = platform::parseProcNetDev(std::string(header) + line);
        ASSERT_FALSE(adapters) << line;
        EXPECT_NE(adapters.error().text.find("/proc/net/dev"), std::string::npos);
    }
}

TEST(ProcNetDev, MissingTableIsACallError) {
    const auto adapters = platform::readProcNetDev("/nonexistent-vorna/net/dev");
    ASSERT_FALSE(adapters);
    EXPECT_EQ(adapters.error().text, "open /nonexistent-vorna/net/dev: No such file or directory");
}

TEST(ProcNetDev, TheSystemTableListsLoopback) {
    const auto adapters = platform::readAdapterCounters();
    ASSERT_TRUE(adapters) << adapters.error().text;
    bool found = false;
    for (const SNetIOStat& a : *adapters) {
        found = found || a.Name == "lo";
    }
    EXPECT_TRUE(found);
}

TEST(AdapterName, IsTheInterfaceTheServiceNames) {
    // The interface name is returned unchanged, and the network id has no part in the result.
    EXPECT_EQ(platform::adapterNameOfNetwork("8056c2e21c000001", "ztmjfmfyq5"), "ztmjfmfyq5");
}

// Sends count bytes from one TCP socket on 127.0.0.1 to another and reads them back.
void sendThroughLoopback(std::size_t count) {
    // The function returns void because the ASSERT macros of GoogleTest need that. A failed one
    // leaves this function only, not the test that called it.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // The port was left at zero, so bind picked a free one. Reading the address back puts that
    // port into it for the connect below.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    const int sender = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sender, 0);
    ASSERT_EQ(::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The connect before this completes on the same thread because the listening socket queues the
    // connection until it is accepted.
    const int receiver = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(receiver, 0);

    // Reading happens on its own thread: with nobody draining the receiver, a large count would
    // fill the socket buffers and send would block for good.
    std::jthread reader([receiver, count] {
        char buffer[65536];
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = ::recv(receiver, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
    });
    const std::string block(65536, 'v');
    std::size_t sent = 0;
    while (sent < count) {
        // The last block is cut to what is left. Since send may take fewer bytes than offered,
        // progress is counted by its result.
        const ssize_t n = ::send(sender, block.data(), std::min(block.size(), count - sent), 0);
        ASSERT_GT(n, 0);
        sent += static_cast<std::size_t>(n);
    }
    // Waits until the reader is done, so the receiver is not closed under it and the caller looks
    // at the counters after the transfer.
    reader.join();
    ::close(sender);
    ::close(receiver);
    ::close(listener);
}

// The loopback interface's counters as the system reads them now.
SNetIOStat loopbackNow() {
    const auto adapters = platform::readAdapterCounters();
    // EXPECT and not ASSERT, because this function returns a value. On failure the caller gets an
    // empty record and the test is marked as failed.
    EXPECT_TRUE(adapters) << adapters.error().text;
    if (adapters) {
        for (const SNetIOStat& a : *adapters) {
            if (a.Name == "lo")
                return a;
        }
    }
    ADD_FAILURE() << "no lo";
    return {};
}

TEST(ProcNetDev, EachReadOfTheSystemTableGivesItsTotalsOfThatMoment) {
    const SNetIOStat before = loopbackNow();
    constexpr std::size_t payload = 1 << 20;
    sendThroughLoopback(payload);
    const SNetIOStat after = loopbackNow();
    // At least the payload and not exactly it: packet headers and other programs using loopback
    // count too. On loopback the same bytes are both sent and received, so both totals grow.
    EXPECT_GE(after.BytesRecv, before.BytesRecv + payload);
    EXPECT_GE(after.BytesSent, before.BytesSent + payload);
}

TEST(SamplerOnLinux, LoopbackCountersGrowAfterTrafficOn127001) {
    // The jthread asks for a stop and joins when the test ends, so the sampler does not outlive
    // it, even after a failed ASSERT.
    std::jthread sampler([](std::stop_token stop) { startNetUtil(stop); });

    // Polls every 20 ms and gives up after 30 seconds, so a sampler that publishes nothing fails
    // the test instead of hanging it.
    const auto waitFor = [](auto condition) {
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    };
    // The first sample has to be there before the lookup below is dereferenced, and before the
    // traffic is sent, so that it can serve as the baseline.
    ASSERT_TRUE(waitFor([] { return lookupNetIOStat("lo").has_value(); }));
    const SNetIOStat before = *lookupNetIOStat("lo");

    constexpr std::size_t payload = 1 << 20;
    sendThroughLoopback(payload);

    // The sampler publishes at its own pace, so the lookup may still show an older sample just
    // after the transfer.
    ASSERT_TRUE(waitFor([&] {
        const auto now = lookupNetIOStat("lo");
        return now && now->BytesRecv >= before.BytesRecv + payload &&
               now->BytesSent >= before.BytesSent + payload;
    }));
    const SNetIOStat after = *lookupNetIOStat("lo");
    EXPECT_GT(after.PacketsSent, before.PacketsSent);
    EXPECT_GT(after.PacketsRecv, before.PacketsRecv);
}

TEST(SamplerOnLinux, ATableNamedInTheEnvironmentStandsInForTheSystems) {
    test::TempDir dir;
    const auto table = dir / "net-dev.txt";
    // Only the bytes received vary between writes; the other columns stay the same.
    const auto write = [&](uint64_t received) {
        test::writeFile(table, std::string(header) + "ztsim00001: " + std::to_string(received) +
                                   " 1 0 0 0 0 0 0 77 1 0 0 0 0 0 0\n");
    };
    write(1000);
    test::ScopedEnv env;
    // The table is written and the variable set before the sampler starts. The sampler is declared
    // last, so it is joined before the environment and the folder go away.
    env.set(adapterCountersVariable, table.string());
    std::jthread sampler([](std::stop_token stop) { startNetUtil(stop); });
    // Both waits below share this one deadline.
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!lookupNetIOStat("ztsim00001") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(lookupNetIOStat("ztsim00001"));
    EXPECT_FALSE(lookupNetIOStat("lo"));  // the system's own table is not read
    // A rate needs two samples that differ. The wait above made sure that 1000 was seen first, so
    // the step to 4000 counts as 3000 bytes received.
    write(4000);
    while (lookupTrafficRates("ztsim00001").empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(lookupTrafficRates("ztsim00001").empty());
    EXPECT_GT(lookupTrafficRates("ztsim00001").back().receivedPerSecond, 0u);
}

}  // namespace
}  // namespace vorna
