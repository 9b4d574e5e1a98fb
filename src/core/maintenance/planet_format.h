#pragma once
// The layout of the service's root-server file ("world": a planet, or a moon), checked before a
// download may take the installed file's place, so that a captive portal's page or a truncated
// transfer never becomes the planet. Multi-byte integers are big-endian:
//
//   type 1 (1: planet, 127: moon) · id 8 · timestamp 8 · update key 64 · signature 96 ·
//   root count 1 (at least 1), then per root:
//     address 5 · identity type 1 (0) · public key 64 · private-key length 1 (0) ·
//     endpoint count 1, then per endpoint: 0x04 + 4 address bytes + 2 port bytes,
//                                          0x06 + 16 + 2, or 0x00 (none)
//   a moon ends with 2 zero bytes; nothing may follow.
//
// Only the shape is checked: the signature is the service's to verify, and a self-hosted planet
// with roots of its own passes like the published one.
#include <string_view>

#include "base/error.h"

namespace vorna {

inline constexpr unsigned char worldTypePlanet = 1;
inline constexpr unsigned char worldTypeMoon = 127;

// Fails with why the bytes are not such a file: the first field that is wrong or missing,
// named with its byte offset.
Outcome checkPlanetFormat(std::string_view bytes);

}  // namespace vorna
