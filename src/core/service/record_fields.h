/*
 * Ties JSON keys to the struct members that hold their values, one constant tuple per record type,
 * selected by specializing JsonRecord for that type. A nested record or list appears only as a
 * member here; its own type leads to the next table, so a network answer is walked from SZtNetwok
 * down to its routes, and local.conf from SZtConfig down to its policies. A member added in
 * records.h stays out of the JSON, both read and written, until it is listed here.
 */
#pragma once
// The JSON fields of the service records and of the saved-network entry, in record order.
// These tables drive both the strict decoding and the compact encoding (core/json/record_codec.h).
#include <tuple>

#include "core/json/record_codec.h"
#include "core/service/records.h"

namespace vorna {

template <>
struct JsonRecord<MulticastSubscription> {
    using R = MulticastSubscription;
    // The member pointers differ in type, so the fields sit in a tuple and not in an array.
    static constexpr auto fields =
        std::make_tuple(JsonField{"adi", &R::Adi}, JsonField{"mac", &R::Mac});
};

template <>
struct JsonRecord<NetworkRoute> {
    using R = NetworkRoute;
    // A route whose "via" is missing or null still decodes, with Via left empty.
    static constexpr auto fields =
        std::make_tuple(JsonField{"flags", &R::Flags}, JsonField{"metric", &R::Metric},
                        JsonField{"target", &R::Target}, JsonField{"via", &R::Via});
};

template <>
struct JsonRecord<SZtNetwok> {
    using R = SZtNetwok;
    // Moving an entry changes the text that "Add" stores under "settings". The keys stand in byte
    // order: "allowDNS" precedes "allowDefault" because 'N' (0x4E) sorts before 'e' (0x65). Mtu
    // has 32 bits, so an mtu of 3000000000 fails the whole decode instead of being cut.
    static constexpr auto fields = std::make_tuple(
        JsonField{"allowDNS", &R::AllowDNS}, JsonField{"allowDefault", &R::AllowDefault},
        JsonField{"allowGlobal", &R::AllowGlobal}, JsonField{"allowManaged", &R::AllowManaged},
        JsonField{"assignedAddresses", &R::AssignedAddresses}, JsonField{"bridge", &R::Bridge},
        JsonField{"broadcastEnabled", &R::BroadcastEnabled}, JsonField{"dhcp", &R::Dhcp},
        JsonField{"id", &R::Id}, JsonField{"mac", &R::Mac}, JsonField{"mtu", &R::Mtu},
        JsonField{"multicastSubscriptions", &R::MulticastSubscriptions},
        JsonField{"name", &R::Name}, JsonField{"netconfRevision", &R::NetconfRevision},
        JsonField{"nwid", &R::Nwid}, JsonField{"portDeviceName", &R::PortDeviceName},
        JsonField{"portError", &R::PortError}, JsonField{"routes", &R::Routes},
        JsonField{"status", &R::Status}, JsonField{"type", &R::Type});
};

template <>
struct JsonRecord<SSetting> {
    using R = SSetting;
    // These are the settings inside the status answer, not those of local.conf (SSettings); the
    // two share only the keys allowTcpFallbackRelay and primaryPort, and PrimaryPort has 32 bits
    // here but 64 there.
    static constexpr auto fields = std::make_tuple(
        JsonField{"allowTcpFallbackRelay", &R::AllowTcpFallbackRelay},
        JsonField{"forceTcpRelay", &R::ForceTcpRelay}, JsonField{"listeningOn", &R::ListeningOn},
        JsonField{"portMappingEnabled", &R::PortMappingEnabled},
        JsonField{"primaryPort", &R::PrimaryPort}, JsonField{"secondaryPort", &R::SecondaryPort},
        JsonField{"softwareUpdate", &R::SoftwareUpdate},
        JsonField{"softwareUpdateChannel", &R::SoftwareUpdateChannel},
        JsonField{"surfaceAddresses", &R::SurfaceAddresses},
        JsonField{"tertiaryPort", &R::TertiaryPort});
};

template <>
struct JsonRecord<SSonfig> {
    // Mirrors one level of nesting: {"config":{"settings":{"primaryPort":1}}} ends up in
    // Config.Settings.PrimaryPort.
    static constexpr auto fields = std::make_tuple(JsonField{"settings", &SSonfig::Settings});
};

template <>
struct JsonRecord<SZtStatus> {
    using R = SZtStatus;
    // Clock is the one unsigned member, so a negative clock fails the decode.
    static constexpr auto fields = std::make_tuple(
        JsonField{"address", &R::Address}, JsonField{"clock", &R::Clock},
        JsonField{"config", &R::Config}, JsonField{"online", &R::Online},
        JsonField{"planetWorldId", &R::PlanetWorldId},
        JsonField{"planetWorldTimestamp", &R::PlanetWorldTimestamp},
        JsonField{"publicIdentity", &R::PublicIdentity},
        JsonField{"tcpFallbackActive", &R::TcpFallbackActive}, JsonField{"version", &R::Version},
        JsonField{"versionBuild", &R::VersionBuild}, JsonField{"versionMajor", &R::VersionMajor},
        JsonField{"versionMinor", &R::VersionMinor}, JsonField{"versionRev", &R::VersionRev});
};

template <>
struct JsonRecord<SZtPath> {
    using R = SZtPath;
    static constexpr auto fields = std::make_tuple(
        JsonField{"active", &R::Active}, JsonField{"address", &R::Address},
        JsonField{"expired", &R::Expired}, JsonField{"lastReceive", &R::LastReceive},
        JsonField{"lastSend", &R::LastSend}, JsonField{"preferred", &R::Preferred},
        JsonField{"trustedPathId", &R::TrustedPathId});
};

template <>
struct JsonRecord<SZtPeer> {
    using R = SZtPeer;
    // A wrong type in a single path fails the entire peer list, not just that path or peer.
    static constexpr auto fields = std::make_tuple(
        JsonField{"address", &R::Address}, JsonField{"isBonded", &R::IsBonded},
        JsonField{"latency", &R::Latency}, JsonField{"paths", &R::Paths},
        JsonField{"role", &R::Role}, JsonField{"version", &R::Version},
        JsonField{"versionMajor", &R::VersionMajor}, JsonField{"versionMinor", &R::VersionMinor},
        JsonField{"versionRev", &R::VersionRev});
};

template <>
struct JsonRecord<SRapidActiveBackup> {
    using R = SRapidActiveBackup;
    static constexpr auto fields =
        std::make_tuple(JsonField{"basePolicy", &R::BasePolicy},
                        JsonField{"failoverInterval", &R::FailoverInterval});
};

template <>
struct JsonRecord<SPolicies> {
    // A C++ name cannot contain hyphens, so key and member are spelled differently here.
    static constexpr auto fields =
        std::make_tuple(JsonField{"rapid-active-backup", &SPolicies::RapidActiveBackup});
};

template <>
struct JsonRecord<SSettings> {
    using R = SSettings;
    // Not in byte order: allowTcpFallbackRelay is written third, after primaryPort. Sorting the
    // entries would change the text encodeLocalConfig gives.
    static constexpr auto fields =
        std::make_tuple(JsonField{"defaultBondingPolicy", &R::DefaultBondingPolicy},
                        JsonField{"primaryPort", &R::PrimaryPort},
                        JsonField{"allowTcpFallbackRelay", &R::AllowTcpFallbackRelay},
                        JsonField{"policies", &R::Policies});
};

template <>
struct JsonRecord<SZtConfig> {
    static constexpr auto fields = std::make_tuple(JsonField{"settings", &SZtConfig::Settings});
};

template <>
struct JsonRecord<SZtSave> {
    using R = SZtSave;
    // Settings is a string that itself holds JSON: entryFor fills it with the output of
    // encodeNetwork.
    static constexpr auto fields = std::make_tuple(
        JsonField{"id", &R::Id}, JsonField{"name", &R::Name}, JsonField{"settings", &R::Settings});
};

}  // namespace vorna
