#pragma once
// The authenticity check of a downloaded build: an Ed25519 signature (the raw 64 bytes) over
// the whole file, made with the publisher's private key and checked against the public key
// that is fixed when the program is built.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace vorna {

inline constexpr size_t updateSignatureSize = 64;
// The largest build the program takes as an update: far above any real one, far below what
// would strain the memory of the machine that checks it.
inline constexpr uint64_t updateSizeLimit = 512ull * 1024 * 1024;

// Succeeds only when signature is a valid Ed25519 signature of the file's content under
// publicKeyHex (64 hexadecimal digits). An empty or malformed key rejects every file.
Outcome verifyUpdateSignature(const std::filesystem::path& file, std::string_view signature,
                              std::string_view publicKeyHex);

// The same through the given libcrypto table (core/maintenance/crypto_api.h) instead of the
// program's: tests hand it one whose library is missing. When the table could not be made it
// fails with "the signature check cannot be set up: <why>".
struct CryptoApi;
Outcome verifyUpdateSignature(const Result<CryptoApi>& crypto, const std::filesystem::path& file,
                              std::string_view signature, std::string_view publicKeyHex);

}  // namespace vorna
