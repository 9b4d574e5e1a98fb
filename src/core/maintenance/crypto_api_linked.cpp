// The program's libcrypto table, from the library the program is linked with.
#include "core/maintenance/crypto_api.h"

namespace vorna {

const Result<CryptoApi>& programCryptoApi() {
    // Never destroyed, so a check that outlives main still finds its table.
    static const Result<CryptoApi>& table =
        *new Result<CryptoApi>(CryptoApi{VORNA_CRYPTO_ENTRY_POINTS(VORNA_ENTRY_POINT_LINKED)});
    return table;
}

}  // namespace vorna
