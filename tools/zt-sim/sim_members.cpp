/*
 * Calculates the members of a simulated network, and the table lines about them, from the
 * arguments alone, with no stored state. membersOf makes the members; neighbourLines gives each
 * one a MAC through memberMac and prints its addresses. SimState calls membersOf afresh for the
 * peer list and for the neighbour table, and the two agree only because equal arguments give equal
 * members, so nothing random or time-based may enter here.
 */
#include "sim_members.h"

#include <cstdio>

namespace zt_sim {

namespace {

uint64_t mix(uint64_t value) {
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

// The address as inet_ntop writes it: groups without leading zeros, the longest run of two or
// more zero groups as "::".
std::string ipv6Text(const unsigned char (&bytes)[16]) {
    unsigned groups[8];
    for (int i = 0; i < 8; ++i)
        groups[i] = static_cast<unsigned>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    int runStart = -1;
    int runLength = 0;
    // The strict comparison keeps the first of several equally long runs; a lone zero group is no
    // run and prints as 0.
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && groups[j] == 0)
            ++j;
        if (j - i > runLength && j - i >= 2) {
            runStart = i;
            runLength = j - i;
        }
        i = j == i ? i + 1 : j;
    }
    std::string text;
    char group[8];
    for (int i = 0; i < 8; ++i) {
        if (i == runStart) {
            text += "::";
            // The loop's own ++i takes the last step of the run. The next group then finds a colon
            // at the end of the text and adds none.
            i += runLength - 1;
            continue;
        }
        if (!text.empty() && text.back() != ':')
            text += ':';
        std::snprintf(group, sizeof group, "%x", groups[i]);
        text += group;
    }
    return text;
}

// fd, the network id, 99 93, the node: the address the service's RFC 4193 mode gives.
std::string rfc4193(uint64_t network, uint64_t node) {
    unsigned char bytes[16] = {0xfd};
    for (int i = 0; i < 8; ++i)
        bytes[1 + i] = static_cast<unsigned char>(network >> (56 - 8 * i));
    bytes[9] = 0x99;
    bytes[10] = 0x93;
    for (int i = 0; i < 5; ++i)
        bytes[11 + i] = static_cast<unsigned char>(node >> (32 - 8 * i));
    return ipv6Text(bytes);
}

// fe80:: with the interface identifier made from the MAC (EUI-64).
std::string linkLocal(uint64_t mac) {
    unsigned char bytes[16] = {0xfe, 0x80};
    const auto octet = [mac](int i) { return static_cast<unsigned char>(mac >> (40 - 8 * i)); };
    bytes[8] = octet(0) ^ 0x02;
    bytes[9] = octet(1);
    bytes[10] = octet(2);
    bytes[11] = 0xff;
    bytes[12] = 0xfe;
    bytes[13] = octet(3);
    bytes[14] = octet(4);
    bytes[15] = octet(5);
    return ipv6Text(bytes);
}

}  // namespace

uint64_t memberMac(uint64_t node, uint64_t network) {
    uint64_t first = (network & 0xfe) | 0x02;
    if (first == 0x52)
        first = 0x32;
    uint64_t mac = first << 40 | (node & 0xffffffffffull);
    // Byte 1 of the id (bits 8-15) goes onto the node's most significant byte, and so on.
    for (int i = 1; i <= 5; ++i)
        mac ^= ((network >> (8 * i)) & 0xff) << (8 * (5 - i));
    return mac;
}

std::string macText(uint64_t mac) {
    std::string text;
    char octet[4];
    for (int shift = 40; shift >= 0; shift -= 8) {
        std::snprintf(octet, sizeof octet, "%02x", static_cast<unsigned>((mac >> shift) & 0xff));
        text += (shift == 40 ? "" : ":") + std::string(octet);
    }
    return text;
}

// With a count of 3, member 0 is direct and has IPv6, member 1 is relayed without IPv6, and member
// 2 is direct with IPv6 but has no peer entry.
std::vector<Member> membersOf(uint64_t network, int count, int a, int b, int ownHost) {
    std::vector<Member> members;
    int position = 0;  // among the addresses from 10.a.b.1 up, 254 in each /24
    for (int k = 0; k < count; ++k) {
        Member member;
        member.seed = mix(network ^ mix(static_cast<uint64_t>(k) + 1));
        member.node = k == 0 ? 0x5eedc0ffeeull : member.seed & 0xffffffffffull;
        // Steps over the node's own host. With ownHost 2, member 0 gets .1 and member 1 gets .3;
        // member 252 gets .254, and member 253 starts the next /24 at .1.
        if (position == ownHost - 1)
            ++position;
        member.ipv4 = "10." + std::to_string(a) + "." + std::to_string((b + position / 254) % 256) +
                      "." + std::to_string(1 + position % 254);
        ++position;
        if (k % 2 == 0)
            member.ipv6 = rfc4193(network, member.node);
        member.direct = k % 3 != 1;
        member.peer = !(count >= 3 && k == count - 1);
        members.push_back(member);
    }
    return members;
}

std::string neighbourLines(const std::string& adapter, uint64_t network,
                           const std::vector<Member>& members) {
    std::string lines;
    for (const Member& member : members) {
        const std::string mac = macText(memberMac(member.node, network));
        // The state ends every line but has no fixed column, since link-local lines carry the word
        // router before it.
        const char* state = member.seed % 4 == 0 ? "STALE" : "REACHABLE";
        lines += member.ipv4 + " dev " + adapter + " lladdr " + mac + " " + state + "\n";
        lines += linkLocal(memberMac(member.node, network)) + " dev " + adapter + " lladdr " + mac +
                 " router " + state + "\n";
        if (!member.ipv6.empty())
            lines += member.ipv6 + " dev " + adapter + " lladdr " + mac + " " + state + "\n";
    }
    return lines;
}

// Counts a packet per 900 bytes plus one: 5200 bytes give 6 packets, 0 bytes give 1.
std::string counterLine(const std::string& adapter, uint64_t received, uint64_t sent) {
    char line[256];
    std::snprintf(line, sizeof line, "%s: %llu %llu 0 0 0 0 0 0 %llu %llu 0 0 0 0 0 0\n",
                  adapter.c_str(), static_cast<unsigned long long>(received),
                  static_cast<unsigned long long>(received / 900 + 1),
                  static_cast<unsigned long long>(sent),
                  static_cast<unsigned long long>(sent / 900 + 1));
    return line;
}

}  // namespace zt_sim
