// The program's libcrypto table, loaded by name on first use.
#include "core/build_settings.h"
#include "core/maintenance/crypto_api.h"

namespace vorna {

const Result<CryptoApi>& programCryptoApi() {
    // Made once, by the first caller, while any other waits (a static's set-up is
    // thread-safe). Never destroyed, so a check that outlives main still finds its table.
    static const Result<CryptoApi>& table =
        *new Result<CryptoApi>(loadCryptoApi(build::cryptoLibraryName));
    return table;
}

}  // namespace vorna
