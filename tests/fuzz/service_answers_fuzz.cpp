// Every decoder of the service's answers, and of local.conf, on the same bytes: none may crash,
// hang or leak, whatever the service (or something posing as it) sends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/service/records_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)vorna::decodeNetworkList(text);
    (void)vorna::decodeNetwork(text);
    (void)vorna::decodeStatus(text);
    (void)vorna::decodePeerList(text);
    if (const auto config = vorna::decodeLocalConfig(text))
        (void)vorna::encodeLocalConfig(*config);
    if (const auto network = vorna::decodeNetwork(text))
        (void)vorna::encodeNetwork(*network);
    return 0;
}
