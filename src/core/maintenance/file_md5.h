#pragma once
// The MD5 digest of a file, as the planet check compares them.
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/error.h"
#include "core/whole_file.h"

namespace vorna {

// 32 lower-case hexadecimal digits of the MD5 of the file's whole content, read in pieces.
// Only a regular file of at most maxBytes is read (see platform::readRegularFile). A failure is
// logged here ("不存在:" + path + error when the file cannot be found, "open Failed:" + path +
// error when it cannot be opened, the error alone when a read fails) and returned.
Result<std::string> getFileMD5(const std::filesystem::path& path,
                               uint64_t maxBytes = documentFileLimit);

// The same through the given libcrypto table (core/maintenance/crypto_api.h) instead of the
// program's: tests hand it one whose library is missing. When the table could not be made it
// fails, logged, with "md5 <path>: the digest cannot be set up: <why>".
struct CryptoApi;
Result<std::string> getFileMD5(const Result<CryptoApi>& crypto, const std::filesystem::path& path,
                               uint64_t maxBytes);

}  // namespace vorna
