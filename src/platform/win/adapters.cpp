// Adapter counters on Windows: the IP Helper adapter list and each interface's statistics row.
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win/ip_helper.h"

namespace vorna::platform {

namespace {
std::string utf8Of(const wchar_t* text, int length) {
    if (text == nullptr || length <= 0) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::string utf8Of(const wchar_t* text) {
    return text == nullptr ? std::string() : utf8Of(text, static_cast<int>(wcslen(text)));
}

// "<call>: <the system's description of code>", the description without its line end.
std::string callError(const char* call, DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string description = utf8Of(buffer, static_cast<int>(length));
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r')) {
        description.pop_back();
    }
    if (description.empty()) {
        description = "error " + std::to_string(code);
    }
    return std::string(call) + ": " + description;
}

struct AdapterEntry {
    std::string name;
    NET_IFINDEX index = 0;
};

Result<std::vector<AdapterEntry>> listAdapters() {
    constexpr ULONG flags =
        GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 15 * 1024;
    std::vector<uint64_t> buffer;  // 8-byte aligned storage for the adapter records
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The list can grow between the size query and the read; a few tries cover that.
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.assign(size / sizeof(uint64_t) + 1, 0);
        size = static_cast<ULONG>(buffer.size() * sizeof(uint64_t));
        result =
            GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                 reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result == ERROR_NO_DATA) {
        return std::vector<AdapterEntry>{};
    }
    if (result != NO_ERROR) {
        return std::unexpected(Error(callError("GetAdaptersAddresses", result)));
    }

    std::vector<AdapterEntry> adapters;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        AdapterEntry entry;
        entry.name = utf8Of(adapter->FriendlyName);
        entry.index = adapter->IfIndex != 0 ? adapter->IfIndex : adapter->Ipv6IfIndex;
        adapters.push_back(std::move(entry));
    }
    return adapters;
}

using GetIfEntry2Function = DWORD(WINAPI*)(MIB_IF_ROW2*);

// GetIfEntry2 where the system has it (Vista and later), looked up once in the System32 copy
// of iphlpapi.dll.
GetIfEntry2Function getIfEntry2() {
    static const GetIfEntry2Function function = []() -> GetIfEntry2Function {
        HMODULE library = LoadLibraryExW(L"iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library == nullptr) {
            return nullptr;
        }
        const FARPROC address = GetProcAddress(library, "GetIfEntry2");
        return reinterpret_cast<GetIfEntry2Function>(reinterpret_cast<void (*)()>(address));
    }();
    return function;
}

Result<SNetIOStat> readRow(AdapterEntry&& adapter) {
    SNetIOStat counters;
    counters.Name = std::move(adapter.name);
    if (const GetIfEntry2Function entry2 = getIfEntry2()) {
        MIB_IF_ROW2 row{};
        row.InterfaceIndex = adapter.index;
        const DWORD result = entry2(&row);
        if (result != NO_ERROR) {
            return std::unexpected(Error(callError("GetIfEntry2", result)));
        }
        counters.BytesSent = row.OutOctets;
        counters.BytesRecv = row.InOctets;
        counters.PacketsSent = row.OutUcastPkts;
        counters.PacketsRecv = row.InUcastPkts;
        counters.ErrorsIn = row.InErrors;
        counters.ErrorsOut = row.OutErrors;
        counters.DropsIn = row.InDiscards;
        counters.DropsOut = row.OutDiscards;
        return counters;
    }

    // The older row with 32-bit counters.
    MIB_IFROW row{};
    row.dwIndex = adapter.index;
    const DWORD result = GetIfEntry(&row);
    if (result != NO_ERROR) {
        return std::unexpected(Error(callError("GetIfEntry", result)));
    }
    counters.BytesSent = row.dwOutOctets;
    counters.BytesRecv = row.dwInOctets;
    counters.PacketsSent = row.dwOutUcastPkts;
    counters.PacketsRecv = row.dwInUcastPkts;
    counters.ErrorsIn = row.dwInErrors;
    counters.ErrorsOut = row.dwOutErrors;
    counters.DropsIn = row.dwInDiscards;
    counters.DropsOut = row.dwOutDiscards;
    return counters;
}
}  // namespace

Result<std::vector<SNetIOStat>> readAdapterCounters() {
    Result<std::vector<AdapterEntry>> adapters = listAdapters();
    if (!adapters) {
        return std::unexpected(adapters.error());
    }
    std::vector<SNetIOStat> all;
    all.reserve(adapters->size());
    for (AdapterEntry& adapter : *adapters) {
        Result<SNetIOStat> counters = readRow(std::move(adapter));
        if (!counters) {
            // One unreadable row (an adapter removed since the listing) fails the whole query.
            return std::unexpected(counters.error());
        }
        all.push_back(std::move(*counters));
    }
    return all;
}

Result<std::vector<SNetIOStat>> readAdapterCountersFrom(const std::filesystem::path& /*table*/) {
    return fail("a table of adapter counters stands in for the system's on Linux only");
}

std::string adapterNameOfNetwork(std::string_view networkId, std::string_view /*portDeviceName*/) {
    // The service names each network's adapter after the network.
    return "ZeroTier One [" + std::string(networkId) + "]";
}

}  // namespace vorna::platform
