#include "core/maintenance/crypto_api.h"

namespace vorna {

Result<CryptoApi> loadCryptoApi(const std::string& libraryName) {
    // OpenSSL sets its global state up by itself on the first call that needs it.
    return platform::loadEntryPoints<CryptoApi>(libraryName, [](auto& lookup, CryptoApi& api) {
        VORNA_CRYPTO_ENTRY_POINTS(VORNA_ENTRY_POINT_LOOKUP)
    });
}

}  // namespace vorna
