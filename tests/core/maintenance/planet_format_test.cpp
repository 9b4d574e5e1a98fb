// The root-server file's layout: the published planet, a moon and a self-hosted planet pass;
// pages, cut files and files with a wrong field anywhere do not, each with the field named.
#include "core/maintenance/planet_format.h"

#include <gtest/gtest.h>

#include "support/planet_files.h"

namespace vorna {
namespace {

using test::planetHeaderSize;
using test::planetRootSize;
using test::publishedPlanet;

// Works on its own copy, so one planet can serve many broken variants. The offset must lie inside
// the bytes, since operator[] does not check it.
std::string withByte(std::string bytes, size_t offset, char value) {
    bytes[offset] = value;
    return bytes;
}

// Turns a planet into a moon: type 127 (0x7f) in the first byte and a closing length of two zero
// bytes. The 570-byte fixture becomes 572 bytes.
std::string moonOf(std::string planet) {
    planet[0] = '\x7f';
    return planet + std::string(2, '\0');
}

// Offsets inside the first root of the fixture.
constexpr size_t firstRoot = planetHeaderSize;
// The header takes 178 bytes, so this is byte 183, the position that the identity type's error
// must name.
constexpr size_t identityType = firstRoot + 5;
constexpr size_t privateKeyLength = firstRoot + 70;
// One byte at 249; the endpoints follow directly from 250.
constexpr size_t endpointCount = firstRoot + 71;
constexpr size_t firstEndpoint = firstRoot + 72;
// The first endpoint takes 7 bytes, so the second starts at 257. That one takes 19 and ends at
// 276, where the second root begins.
constexpr size_t secondEndpoint = firstEndpoint + 7;

TEST(PlanetFormat, TheFixtureHasThePublishedShape) {
    const std::string planet = publishedPlanet();
    EXPECT_EQ(planet.size(), 570u);
    EXPECT_EQ(planet[0], '\x01');
    EXPECT_EQ(planet[test::planetRootCountOffset], '\x04');
    // 178 + 4 * 98 = 570. The byte positions written out in the tests below depend on these sizes,
    // so a changed fixture fails here first.
    EXPECT_EQ(planet.size(), planetHeaderSize + 4 * planetRootSize);
}

TEST(PlanetFormat, WellFormedWorldsPass) {
    // The count and the length must change together: with the count at 0 the file has to stop at
    // byte 250, or the old endpoints would be bytes after the end.
    std::string noEndpoints = test::planetOfRoots(1);
    noEndpoints[endpointCount] = '\0';
    noEndpoints.resize(firstEndpoint);
    // A nil endpoint is its type byte 0 and nothing more, so this file is 251 bytes long.
    std::string nilEndpoint = test::planetOfRoots(1);
    nilEndpoint[endpointCount] = '\x01';
    nilEndpoint.resize(firstEndpoint);
    nilEndpoint += '\0';

    const struct {
        const char* what;
        std::string bytes;
    } worlds[] = {
        {"the published planet", publishedPlanet()},
        {"a later copy of it", test::planetWithTimestamp(1700000000000)},
        {"a self-hosted planet", test::selfHostedPlanet()},
        {"255 roots", test::planetOfRoots(255)},
        {"a moon", moonOf(publishedPlanet())},
        {"a root without endpoints", noEndpoints},
        {"a nil endpoint", nilEndpoint},
    };
    for (const auto& world : worlds) {
        SCOPED_TRACE(world.what);
        const Outcome checked = checkPlanetFormat(world.bytes);
        EXPECT_TRUE(checked) << checked.error().text;
    }
}

TEST(PlanetFormat, EveryCutOfThePlanetFails) {
    const std::string planet = publishedPlanet();
    // Runs over the lengths 0 to 569. Each cut must be reported at its own length, which shows
    // that the check stops exactly where the bytes run out, whichever field that is in.
    for (size_t length = 0; length < planet.size(); ++length) {
        const Outcome checked = checkPlanetFormat(std::string_view(planet).substr(0, length));
        ASSERT_FALSE(checked) << length;
        EXPECT_TRUE(checked.error().text.starts_with("not a planet file: the file ends at byte " +
                                                     std::to_string(length) + ", inside the "))
            << checked.error().text;
    }
}

TEST(PlanetFormat, BrokenFilesAreRefusedWithTheFieldNamed) {
    const std::string planet = publishedPlanet();
    // Some positions follow from how the check walks the file. With an endpoint count of 3 it
    // reads a third endpoint at byte 276, which is really the second root's first byte, 202. The
    // page's type 60 is the character '<'. A moon without its ending stops at 570, where the
    // closing length should start, and the one with a bad ending has its nonzero byte at 571.
    const struct {
        const char* what;
        std::string bytes;
        std::string fault;
    } broken[] = {
        {"a captive portal's page",
         "<html><body><h1>Please log in</h1>to use the Wi-Fi</body></html>",
         "byte 0: type 60, neither 1 (planet) nor 127 (moon)"},
        {"an empty file", "", "the file ends at byte 0, inside the type"},
        {"type 2", withByte(planet, 0, '\x02'),
         "byte 0: type 2, neither 1 (planet) nor 127 (moon)"},
        {"no roots",
         withByte(planet, test::planetRootCountOffset, '\0').substr(0, planetHeaderSize),
         "byte 177: no root server"},
        {"a root of identity type 1", withByte(planet, identityType, '\x01'),
         "byte 183: root 1: identity type 1, not 0"},
        {"a root with a private key", withByte(planet, privateKeyLength, '\x40'),
         "byte 248: root 1: a private key of 64 bytes"},
        {"an endpoint of type 5", withByte(planet, secondEndpoint, '\x05'),
         "byte 257: root 1: endpoint type 5, neither 0, 4 nor 6"},
        {"one endpoint more than there are", withByte(planet, endpointCount, '\x03'),
         "byte 276: root 1: endpoint type 202, neither 0, 4 nor 6"},
        {"a byte after the last root", planet + '\0', "1 bytes follow the end at byte 570"},
        {"a planet with a moon's ending", planet + std::string(2, '\0'),
         "2 bytes follow the end at byte 570"},
        {"a moon without its ending", withByte(planet, 0, '\x7f'),
         "the file ends at byte 570, inside the moon's closing length"},
        {"a moon whose ending is not 0", moonOf(planet).substr(0, 571) + '\x01',
         "byte 571: a moon's closing length is not 0"},
        {"a moon with something after it", moonOf(planet) + "x",
         "1 bytes follow the end at byte 572"},
    };
    for (const auto& file : broken) {
        SCOPED_TRACE(file.what);
        const Outcome checked = checkPlanetFormat(file.bytes);
        ASSERT_FALSE(checked);
        // The whole text is compared, so the byte position and the root's number are checked along
        // with the field.
        EXPECT_EQ(checked.error().text, "not a planet file: " + file.fault);
        EXPECT_EQ(checked.error().kind, ErrorKind::BadAnswer);
    }
}

}  // namespace
}  // namespace vorna
