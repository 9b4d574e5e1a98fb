#pragma once
// Records of the service's JSON answers. Members keep the service's spelling of the program
// (SZtNetwok included); decoding and the written form live in records_json.h.
#include <cstdint>
#include <string>
#include <vector>

namespace vorna {

// A JSON list that remembers whether the answer gave it at all: a list that was missing or
// null encodes as null, one given as [] encodes as []. Readers use it like a vector.
template <class T>
struct NullableList : std::vector<T> {
    bool isNull = true;

    NullableList() = default;
    NullableList(std::initializer_list<T> items) : std::vector<T>(items), isNull(false) {}
    bool operator==(const NullableList&) const = default;
};

struct MulticastSubscription {
    int64_t Adi = 0;
    std::string Mac;
    bool operator==(const MulticastSubscription&) const = default;
};

struct NetworkRoute {
    int64_t Flags = 0;
    int64_t Metric = 0;
    std::string Target;
    std::string Via;
    bool operator==(const NetworkRoute&) const = default;
};

// One network membership, an element of the answer to /network.
struct SZtNetwok {
    bool AllowDNS = false;
    bool AllowDefault = false;
    bool AllowGlobal = false;
    bool AllowManaged = false;
    NullableList<std::string> AssignedAddresses;
    bool Bridge = false;
    bool BroadcastEnabled = false;
    bool Dhcp = false;
    std::string Id;
    std::string Mac;
    int32_t Mtu = 0;
    NullableList<MulticastSubscription> MulticastSubscriptions;
    std::string Name;
    int32_t NetconfRevision = 0;
    std::string Nwid;
    std::string PortDeviceName;
    int32_t PortError = 0;
    NullableList<NetworkRoute> Routes;
    std::string Status;
    std::string Type;
    bool operator==(const SZtNetwok&) const = default;
};

struct SSetting {
    bool AllowTcpFallbackRelay = false;
    bool ForceTcpRelay = false;
    NullableList<std::string> ListeningOn;
    bool PortMappingEnabled = false;
    int32_t PrimaryPort = 0;
    int32_t SecondaryPort = 0;
    std::string SoftwareUpdate;
    std::string SoftwareUpdateChannel;
    NullableList<std::string> SurfaceAddresses;
    int32_t TertiaryPort = 0;
    bool operator==(const SSetting&) const = default;
};

struct SSonfig {
    SSetting Settings;
    bool operator==(const SSonfig&) const = default;
};

// The node status, the answer to /status.
struct SZtStatus {
    std::string Address;
    uint64_t Clock = 0;
    SSonfig Config;
    bool Online = false;
    int64_t PlanetWorldId = 0;
    int64_t PlanetWorldTimestamp = 0;
    std::string PublicIdentity;
    bool TcpFallbackActive = false;
    std::string Version;
    int64_t VersionBuild = 0;
    int64_t VersionMajor = 0;
    int64_t VersionMinor = 0;
    int64_t VersionRev = 0;
    bool operator==(const SZtStatus&) const = default;
};

// One physical path of a peer; the times are milliseconds since the Unix epoch.
struct SZtPath {
    bool Active = false;
    std::string Address;
    bool Expired = false;
    int64_t LastReceive = 0;
    int64_t LastSend = 0;
    bool Preferred = false;
    int64_t TrustedPathId = 0;
    bool operator==(const SZtPath&) const = default;
};

// One peer, an element of the answer to /peer.
struct SZtPeer {
    std::string Address;
    bool IsBonded = false;
    int64_t Latency = 0;
    NullableList<SZtPath> Paths;
    std::string Role;
    std::string Version;
    int64_t VersionMajor = 0;
    int64_t VersionMinor = 0;
    int64_t VersionRev = 0;
    bool operator==(const SZtPeer&) const = default;
};

// The portion of the service's local.conf that the program reads.
struct SRapidActiveBackup {
    std::string BasePolicy;
    int64_t FailoverInterval = 0;
    bool operator==(const SRapidActiveBackup&) const = default;
};

struct SPolicies {
    SRapidActiveBackup RapidActiveBackup;
    bool operator==(const SPolicies&) const = default;
};

struct SSettings {
    std::string DefaultBondingPolicy;
    int64_t PrimaryPort = 0;
    bool AllowTcpFallbackRelay = false;
    SPolicies Policies;
    bool operator==(const SSettings&) const = default;
};

struct SZtConfig {
    SSettings Settings;
    bool operator==(const SZtConfig&) const = default;
};

// One saved network of saved_networks.json; Settings is carried as text, never decoded.
struct SZtSave {
    std::string Id;
    std::string Name;
    std::string Settings;
    bool operator==(const SZtSave&) const = default;
};

}  // namespace vorna
