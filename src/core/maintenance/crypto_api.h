#pragma once
// The OpenSSL (libcrypto) entry points of the MD5 digest and the update signature check, in
// one table. The program's table comes either from libcrypto loaded by name the first time a
// digest or a check needs it, so that a start does not map it, or from the linked library, as
// the build chooses (VORNA_LOAD_NETWORK_LIBRARIES_AT_RUN_TIME).
#include <openssl/evp.h>

#include <string>

#include "base/error.h"
#include "platform/shared_library.h"

namespace vorna {

// The entry points, each as X(member, function): the member is named after the function
// without its "EVP_" prefix. This list alone makes the table, its loading and its linked form.
#define VORNA_CRYPTO_ENTRY_POINTS(X)                    \
    X(mdCtxNew, EVP_MD_CTX_new)                         \
    X(mdCtxFree, EVP_MD_CTX_free)                       \
    X(md5, EVP_md5)                                     \
    X(digestInitEx, EVP_DigestInit_ex)                  \
    X(digestUpdate, EVP_DigestUpdate)                   \
    X(digestFinalEx, EVP_DigestFinal_ex)                \
    X(pkeyNewRawPublicKey, EVP_PKEY_new_raw_public_key) \
    X(pkeyFree, EVP_PKEY_free)                          \
    X(digestVerifyInit, EVP_DigestVerifyInit)           \
    X(digestVerify, EVP_DigestVerify)

struct CryptoApi {
    VORNA_CRYPTO_ENTRY_POINTS(VORNA_ENTRY_POINT_MEMBER)
};

// The table the program uses, made on the first call (from whichever thread gets there first;
// the others wait for it) and kept for the life of the process, library and all. When
// libcrypto cannot be loaded, every call returns the same error.
const Result<CryptoApi>& programCryptoApi();

// A table of its own from the library of this bare name, loaded now. Fails with the loader's
// error ("<name> could not be loaded: ...") when the library or one of the entry points is
// missing. programCryptoApi() loads through this too; tests ask it for a library that does
// not exist.
Result<CryptoApi> loadCryptoApi(const std::string& libraryName);

}  // namespace vorna
