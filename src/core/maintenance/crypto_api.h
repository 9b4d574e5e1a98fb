#pragma once
// The OpenSSL (libcrypto) entry points of the MD5 digest and the update signature check, in
// one table. The program's table comes either from libcrypto loaded by name the first time a
// digest or a check needs it, so that a start does not map it, or from the linked library, as
// the build chooses (VORNA_LOAD_NETWORK_LIBRARIES_AT_RUN_TIME).
#include <openssl/evp.h>

#include <string>

#include "base/error.h"

namespace vorna {

// Named after the functions without their "EVP_" prefix.
struct CryptoApi {
    decltype(&EVP_MD_CTX_new) mdCtxNew = nullptr;
    decltype(&EVP_MD_CTX_free) mdCtxFree = nullptr;
    decltype(&EVP_md5) md5 = nullptr;
    decltype(&EVP_DigestInit_ex) digestInitEx = nullptr;
    decltype(&EVP_DigestUpdate) digestUpdate = nullptr;
    decltype(&EVP_DigestFinal_ex) digestFinalEx = nullptr;
    decltype(&EVP_PKEY_new_raw_public_key) pkeyNewRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) pkeyFree = nullptr;
    decltype(&EVP_DigestVerifyInit) digestVerifyInit = nullptr;
    decltype(&EVP_DigestVerify) digestVerify = nullptr;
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
