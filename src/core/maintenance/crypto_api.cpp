/*
 * Loads libcrypto by name and fills a table of its functions, returning either the full table or
 * an error.
 */
#include "core/maintenance/crypto_api.h"

#include "platform/shared_library.h"

namespace vorna {

Result<CryptoApi> loadCryptoApi(const std::string& libraryName) {
    const auto library = platform::SharedLibrary::open(libraryName);
    if (!library)
        return std::unexpected(library.error());
    CryptoApi api;
    platform::EntryPointLookup find(*library);
    // Each string must name the function its field is typed after; the compiler cannot check that
    // pairing.
    find(api.mdCtxNew, "EVP_MD_CTX_new");
    find(api.mdCtxFree, "EVP_MD_CTX_free");
    find(api.md5, "EVP_md5");
    find(api.digestInitEx, "EVP_DigestInit_ex");
    find(api.digestUpdate, "EVP_DigestUpdate");
    find(api.digestFinalEx, "EVP_DigestFinal_ex");
    find(api.pkeyNewRawPublicKey, "EVP_PKEY_new_raw_public_key");
    find(api.pkeyFree, "EVP_PKEY_free");
    find(api.digestVerifyInit, "EVP_DigestVerifyInit");
    find(api.digestVerify, "EVP_DigestVerify");
    // Checked once after all lookups, so a table with a missing entry is not handed out.
    if (!find.outcome())
        return std::unexpected(find.outcome().error());
    // OpenSSL sets its global state up by itself on the first call that needs it.
    return api;
}

}  // namespace vorna
