// The neighbour table on Windows: IP Helper's IPv4 and IPv6 neighbour rows of one adapter,
// found by its friendly name (the interface alias).
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win/ip_helper.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

namespace {

std::unexpected<Error> callFailure(const char* call, std::string_view adapter, DWORD code,
                                   ErrorKind kind = ErrorKind::Other) {
    return fail(std::string(call) + " " + std::string(adapter) + ": " + win::systemErrorText(code),
                kind);
}

// The row's address as text, or empty for a family other than IPv4 and IPv6.
std::string addressText(const SOCKADDR_INET& address) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* bytes = nullptr;
    if (address.si_family == AF_INET)
        bytes = &address.Ipv4.sin_addr;
    else if (address.si_family == AF_INET6)
        bytes = &address.Ipv6.sin6_addr;
    if (bytes == nullptr || ::inet_ntop(address.si_family, bytes, text, sizeof text) == nullptr)
        return {};
    return text;
}

// Rows still being resolved or whose resolution failed carry no link-layer address worth
// pairing.
bool resolved(const MIB_IPNET_ROW2& row) {
    return row.State != NlnsUnreachable && row.State != NlnsIncomplete;
}

}  // namespace

Result<std::vector<Neighbour>> neighbours(std::string_view adapter) {
    NET_LUID luid{};
    const std::wstring alias = win::toWide(adapter);
    if (const NETIO_STATUS found = ::ConvertInterfaceAliasToLuid(alias.c_str(), &luid);
        found != NO_ERROR || alias.empty()) {
        return callFailure("ConvertInterfaceAliasToLuid", adapter,
                           found != NO_ERROR ? found : ERROR_INVALID_PARAMETER,
                           ErrorKind::FileNotFound);
    }

    std::vector<Neighbour> entries;
    for (const ADDRESS_FAMILY family : {AF_INET, AF_INET6}) {
        MIB_IPNET_TABLE2* table = nullptr;
        const NETIO_STATUS read = ::GetIpNetTable2(family, &table);
        // An empty table is no failure, nor is a family the system does not run: IPv6 turned
        // off (not supported), or Wine, whose IP Helper has no IPv6 neighbour table (invalid
        // function).
        if (read == ERROR_NOT_FOUND || read == ERROR_NOT_SUPPORTED ||
            (read == ERROR_INVALID_FUNCTION && family == AF_INET6))
            continue;
        if (read != NO_ERROR)
            return callFailure("GetIpNetTable2", adapter, read);
        for (ULONG i = 0; i < table->NumEntries; ++i) {
            const MIB_IPNET_ROW2& row = table->Table[i];
            if (row.InterfaceLuid.Value != luid.Value || !resolved(row) ||
                row.PhysicalAddressLength != sizeof(MacAddress))
                continue;
            Neighbour entry;
            entry.address = addressText(row.Address);
            if (entry.address.empty())
                continue;
            std::memcpy(entry.mac.data(), row.PhysicalAddress, entry.mac.size());
            entries.push_back(std::move(entry));
        }
        ::FreeMibTable(table);
    }
    return entries;
}

}  // namespace vorna::platform
