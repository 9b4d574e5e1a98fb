#pragma once
// Root-server files for the planet tests, made from the fixture "planet": a planet shaped as the
// published one (4 roots, each with an IPv4 and an IPv6 endpoint, 570 bytes), with made-up keys.
#include <cstdint>
#include <string>

#include "support/temp_dir.h"

namespace vorna::test {

// Where the fields of the fixture lie.
inline constexpr size_t planetTimestampOffset = 9;
inline constexpr size_t planetRootCountOffset = 177;
inline constexpr size_t planetHeaderSize = 178;
inline constexpr size_t planetRootSize = 98;  // address, identity, key, two endpoints

inline std::string publishedPlanet() {
    return readFile(std::string(VORNA_FIXTURES_DIR) + "/planet");
}

// The same planet as published at another time: a file of its own digest.
inline std::string planetWithTimestamp(uint64_t timestamp) {
    std::string planet = publishedPlanet();
    for (int i = 0; i < 8; ++i)
        planet[planetTimestampOffset + i] = static_cast<char>(timestamp >> (56 - 8 * i));
    return planet;
}

// A planet of count roots (1 to 255), the fixture's four taken in turn.
inline std::string planetOfRoots(unsigned count) {
    const std::string published = publishedPlanet();
    std::string planet = published.substr(0, planetHeaderSize);
    planet[planetRootCountOffset] = static_cast<char>(count);
    for (unsigned r = 0; r < count; ++r)
        planet += published.substr(planetHeaderSize + (r % 4) * planetRootSize, planetRootSize);
    return planet;
}

// A planet of one's own, as a self-hosted root server would publish: another id, one root
// with its IPv4 endpoint only.
inline std::string selfHostedPlanet() {
    std::string planet = planetOfRoots(1);
    planet[1] = '\x7f';                        // another world id
    planet[planetHeaderSize + 71] = '\x01';    // one endpoint,
    planet.resize(planetHeaderSize + 72 + 7);  // the IPv4 one
    return planet;
}

}  // namespace vorna::test
