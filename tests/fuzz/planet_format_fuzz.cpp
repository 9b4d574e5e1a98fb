// What a download server hands over as the planet: the layout check may refuse anything, but
// never crash or read out of bounds, and what it takes is whole: a file it accepts is a planet
// or a moon, and the same file with a byte more is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/maintenance/planet_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!vorna::checkPlanetFormat(bytes))
        return 0;
    const auto type = static_cast<unsigned char>(bytes.front());
    if (type != vorna::worldTypePlanet && type != vorna::worldTypeMoon)
        std::abort();
    if (vorna::checkPlanetFormat(std::string(bytes) + '\0'))
        std::abort();
    return 0;
}
