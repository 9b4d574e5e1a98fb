// The program's libcrypto table, from the library the program is linked with.
#include "core/maintenance/crypto_api.h"

namespace vorna {

const Result<CryptoApi>& programCryptoApi() {
    // Never destroyed, so a check that outlives main still finds its table.
    static const Result<CryptoApi>& table = *new Result<CryptoApi>(CryptoApi{
        .mdCtxNew = &EVP_MD_CTX_new,
        .mdCtxFree = &EVP_MD_CTX_free,
        .md5 = &EVP_md5,
        .digestInitEx = &EVP_DigestInit_ex,
        .digestUpdate = &EVP_DigestUpdate,
        .digestFinalEx = &EVP_DigestFinal_ex,
        .pkeyNewRawPublicKey = &EVP_PKEY_new_raw_public_key,
        .pkeyFree = &EVP_PKEY_free,
        .digestVerifyInit = &EVP_DigestVerifyInit,
        .digestVerify = &EVP_DigestVerify,
    });
    return table;
}

}  // namespace vorna
