// Adapter counters on Linux: the kernel's per-interface totals in /proc/net/dev.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <mutex>
#include <string>
#include <system_error>

#include "base/text.h"
#include "platform/posix/proc_net_dev.h"
#include "platform/posix/system_calls.h"

namespace vorna::platform {

namespace {
constexpr std::size_t receiveColumns =
    8;  // bytes packets errs drop fifo frame compressed multicast
constexpr std::size_t columnsPerLine = 16;  // the receive columns, then the same for transmit

constexpr std::string_view blankCharacters = " \t\r";

// The decimal columns after "name:"; false when there are fewer than needed or one is not a
// number.
bool readColumns(std::string_view text, uint64_t (&columns)[columnsPerLine]) {
    std::size_t pos = 0;
    for (uint64_t& column : columns) {
        pos = text.find_first_not_of(blankCharacters, pos);
        if (pos == std::string_view::npos) {
            return false;
        }
        const char* begin = text.data() + pos;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(begin, end, column);
        if (error != std::errc() ||
            (stop != end && *stop != ' ' && *stop != '\t' && *stop != '\r')) {
            return false;
        }
        pos = static_cast<std::size_t>(stop - text.data());
    }
    return true;
}

std::string systemError(const char* call, const std::filesystem::path& path, int code) {
    return std::string(call) + " " + path.string() + ": " + errnoText(code);
}
}  // namespace

Result<std::vector<SNetIOStat>> parseProcNetDev(std::string_view text) {
    std::vector<SNetIOStat> adapters;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        // The two header lines have a '|' and no interface; interface names cannot hold ':'.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.find('|') != std::string_view::npos) {
            continue;
        }
        const std::string_view name = trimmed(line.substr(0, colon), blankCharacters);
        uint64_t columns[columnsPerLine] = {};
        if (name.empty() || !readColumns(line.substr(colon + 1), columns)) {
            return std::unexpected(Error("/proc/net/dev: unreadable line \"" +
                                         std::string(trimmed(line, blankCharacters)) + "\""));
        }
        SNetIOStat counters;
        counters.Name = std::string(name);
        counters.BytesRecv = columns[0];
        counters.PacketsRecv = columns[1];
        counters.ErrorsIn = columns[2];
        counters.DropsIn = columns[3];
        counters.BytesSent = columns[receiveColumns + 0];
        counters.PacketsSent = columns[receiveColumns + 1];
        counters.ErrorsOut = columns[receiveColumns + 2];
        counters.DropsOut = columns[receiveColumns + 3];
        adapters.push_back(std::move(counters));
    }
    return adapters;
}

namespace {

// The whole table from its start. The kernel makes it as it is read, anew from the first line
// for a read at offset 0: read until the end, not by its reported size.
Result<std::vector<SNetIOStat>> readTable(int fd, const std::filesystem::path& path) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = posix::retryOnInterrupt(
            [&] { return ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size())); });
        if (got < 0)
            return std::unexpected(Error(systemError("read", path, errno)));
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return parseProcNetDev(text);
}

}  // namespace

Result<std::vector<SNetIOStat>> readProcNetDev(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(Error(systemError("open", path, errno)));
    auto adapters = readTable(fd, path);
    ::close(fd);
    return adapters;
}

Result<std::vector<SNetIOStat>> readAdapterCounters() {
    // The sampler reads the table once a second for the life of the process: through one
    // descriptor kept open, each read skips the lookup of the path (through the process's own
    // entries of /proc) and the making and dropping of the open file, most of a read's cost.
    struct KeptTable {
        std::mutex lock;
        int fd = -1;
    };
    static KeptTable* const kept = new KeptTable;  // never freed: a read may come at any time
    const std::filesystem::path path = "/proc/net/dev";
    std::lock_guard guard(kept->lock);
    if (kept->fd < 0) {
        kept->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (kept->fd < 0)
            return std::unexpected(Error(systemError("open", path, errno)));
    }
    auto adapters = readTable(kept->fd, path);
    if (!adapters) {
        // Opened afresh next time.
        ::close(kept->fd);
        kept->fd = -1;
    }
    return adapters;
}

Result<std::vector<SNetIOStat>> readAdapterCountersFrom(const std::filesystem::path& table) {
    return readProcNetDev(table);
}

std::string adapterNameOfNetwork(std::string_view /*networkId*/, std::string_view portDeviceName) {
    // The service creates one interface per network and reports its name.
    return std::string(portDeviceName);
}

}  // namespace vorna::platform
