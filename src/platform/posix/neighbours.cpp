// The neighbour table on Linux: the kernel's IPv4 and IPv6 entries of one interface, dumped
// over an rtnetlink socket.
#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/system_calls.h"

namespace vorna::platform {

namespace {

using posix::retryOnInterrupt;
using Clock = std::chrono::steady_clock;

// The kernel answers a dump at once; a second covers a loaded machine without holding up the
// cycle that asks for long.
constexpr std::chrono::seconds answerTimeLimit{1};

// Large enough for one message of any size the kernel sends in a dump (it fills at most a page
// per datagram unless the reader offers more).
constexpr size_t receiveBufferBytes = 64 * 1024;

std::unexpected<Error> failure(std::string_view call, std::string_view adapter, int code,
                               ErrorKind kind = ErrorKind::Other) {
    return fail(std::string(call) + " " + std::string(adapter) + ": " + errnoText(code), kind);
}

Outcome sendDumpRequest(int fd, unsigned char family, int ifindex, uint32_t sequence) {
    // The interface goes in an NDA_IFINDEX attribute, the header's own field staying 0: with
    // strict checking the kernel refuses a dump request whose header names one, and dumps
    // this interface alone; older kernels may send every interface's entries, which the reader
    // filters.
    struct {
        nlmsghdr header;
        ndmsg message;
        rtattr attribute;
        uint32_t index;
    } request{};
    static_assert(sizeof request == NLMSG_LENGTH(sizeof(ndmsg)) + RTA_LENGTH(sizeof(uint32_t)));
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    request.message.ndm_family = family;
    request.attribute.rta_type = NDA_IFINDEX;
    request.attribute.rta_len = RTA_LENGTH(sizeof(uint32_t));
    request.index = static_cast<uint32_t>(ifindex);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const ssize_t sent = retryOnInterrupt([&] {
        return ::sendto(fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel),
                        sizeof kernel);
    });
    if (sent == static_cast<ssize_t>(sizeof request))
        return {};
    return fail(errnoText(sent < 0 ? errno : EIO));
}

// The entry of one RTM_NEWNEIGH message, when it is on ifindex and pairs an address with a
// 6-byte link-layer address.
std::optional<Neighbour> entryOf(const nlmsghdr* header, int ifindex) {
    if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg)))
        return std::nullopt;
    const auto* message = static_cast<const ndmsg*>(NLMSG_DATA(header));
    // Entries never resolved (multicast groups, loopback: NOARP) pair no neighbour with its
    // address, as those being resolved or failed do not.
    if (message->ndm_ifindex != ifindex ||
        (message->ndm_state & (NUD_INCOMPLETE | NUD_FAILED | NUD_NOARP)))
        return std::nullopt;
    const unsigned char family = message->ndm_family;
    if (family != AF_INET && family != AF_INET6)
        return std::nullopt;
    const size_t addressBytes = family == AF_INET ? 4 : 16;

    bool haveAddress = false;
    bool haveMac = false;
    Neighbour entry;
    int left = static_cast<int>(NLMSG_PAYLOAD(header, sizeof(ndmsg)));
    for (const rtattr* attribute = reinterpret_cast<const rtattr*>(
             reinterpret_cast<const char*>(message) + NLMSG_ALIGN(sizeof(ndmsg)));
         RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left)) {
        const size_t length = RTA_PAYLOAD(attribute);
        if (attribute->rta_type == NDA_DST && length == addressBytes) {
            char text[INET6_ADDRSTRLEN] = {};
            haveAddress = ::inet_ntop(family, RTA_DATA(attribute), text, sizeof text) != nullptr;
            entry.address = text;
        } else if (attribute->rta_type == NDA_LLADDR && length == entry.mac.size()) {
            std::memcpy(entry.mac.data(), RTA_DATA(attribute), entry.mac.size());
            haveMac = true;
        }
    }
    if (!haveAddress || !haveMac)
        return std::nullopt;
    return entry;
}

// Reads the answers to the dump of sequence until its end, adding the entries on ifindex.
Outcome readDump(int fd, int ifindex, uint32_t sequence, Clock::time_point deadline,
                 std::vector<Neighbour>& entries) {
    std::vector<char> buffer(receiveBufferBytes);
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= left.zero())
            return fail("timed out", ErrorKind::Timeout);
        pollfd watched{.fd = fd, .events = POLLIN, .revents = 0};
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        // Not retried as such: the wait shrinks with the deadline, checked above.
        const int ready =
            ::poll(&watched, 1, static_cast<int>(std::min<long long>(milliseconds, INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return fail(errnoText(errno));
        if (ready == 0)
            continue;  // the deadline is checked above

        sockaddr_nl sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t got = retryOnInterrupt([&] {
            return ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                              reinterpret_cast<sockaddr*>(&sender), &senderLength);
        });
        if (got < 0 && errno == EAGAIN)
            continue;
        if (got < 0)
            return fail(errnoText(errno));
        // Only the kernel's answers count: another process may send to this socket too.
        if (senderLength != sizeof sender || sender.nl_pid != 0)
            continue;

        // The messages of the datagram, each a header and its length, aligned (what NLMSG_OK
        // and NLMSG_NEXT do, without their mix of signed and unsigned lengths).
        size_t remaining = static_cast<size_t>(got);
        for (const char* at = buffer.data(); remaining >= sizeof(nlmsghdr);) {
            const auto* header = reinterpret_cast<const nlmsghdr*>(at);
            if (header->nlmsg_len < sizeof(nlmsghdr) || header->nlmsg_len > remaining)
                break;
            const size_t step = std::min<size_t>(NLMSG_ALIGN(header->nlmsg_len), remaining);
            at += step;
            remaining -= step;
            if (header->nlmsg_seq != sequence)
                continue;  // a late answer to an earlier request
            if (header->nlmsg_type == NLMSG_DONE) {
                // A dump that failed on the way ends with the error in place of its count.
                int error = 0;
                if (header->nlmsg_len >= NLMSG_LENGTH(sizeof error))
                    std::memcpy(&error, NLMSG_DATA(header), sizeof error);
                if (error < 0)
                    return fail(errnoText(-error));
                return {};
            }
            if (header->nlmsg_type == NLMSG_ERROR) {
                const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
                if (header->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)) || error->error == 0)
                    return fail("malformed answer");
                return fail(errnoText(-error->error));
            }
            if (header->nlmsg_type == RTM_NEWNEIGH) {
                if (std::optional<Neighbour> entry = entryOf(header, ifindex))
                    entries.push_back(std::move(*entry));
            }
        }
    }
}

}  // namespace

Result<std::vector<Neighbour>> neighbours(std::string_view adapter) {
    const std::string name(adapter);
    const unsigned ifindex = name.size() < IF_NAMESIZE ? ::if_nametoindex(name.c_str()) : 0;
    if (ifindex == 0)
        return failure("if_nametoindex", adapter, name.size() < IF_NAMESIZE ? errno : ENODEV,
                       ErrorKind::FileNotFound);

    const posix::FileDescriptor socket(
        ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!socket.valid())
        return failure("socket(AF_NETLINK)", adapter, errno);
    const int on = 1;
    // Filtering by interface in the kernel (Linux 4.20 and later); without it the reader does.
    (void)::setsockopt(socket.get(), SOL_NETLINK, NETLINK_GET_STRICT_CHK, &on, sizeof on);

    const Clock::time_point deadline = Clock::now() + answerTimeLimit;
    std::vector<Neighbour> entries;
    uint32_t sequence = static_cast<uint32_t>(Clock::now().time_since_epoch().count());
    for (const unsigned char family : {AF_INET, AF_INET6}) {
        ++sequence;
        const int index = static_cast<int>(ifindex);
        if (Outcome sent = sendDumpRequest(socket.get(), family, index, sequence); !sent)
            return fail("rtnetlink RTM_GETNEIGH " + name + ": " + sent.error().text);
        if (Outcome read = readDump(socket.get(), index, sequence, deadline, entries); !read)
            return fail("rtnetlink RTM_GETNEIGH " + name + ": " + read.error().text,
                        read.error().kind);
    }
    return entries;
}

}  // namespace vorna::platform
