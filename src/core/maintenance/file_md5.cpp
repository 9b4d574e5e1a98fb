/*
 * Computes a file's MD5 as text through a table of libcrypto functions. The path is checked first,
 * then the table, then a digest context is set up; platform::readRegularFile feeds it the file
 * piece by piece, and lowerHex turns the final bytes into digits. Each failure is logged before it
 * is returned, so a caller need not log it again.
 */
#include "core/maintenance/file_md5.h"

#include <array>
#include <memory>
#include <system_error>

#include "core/log/logger.h"
#include "core/maintenance/crypto_api.h"
#include "platform/platform.h"

namespace vorna {

namespace {

// Frees a context through the table that made it, so that table must outlive the unique_ptr.
struct DigestContextFree {
    const CryptoApi* crypto = nullptr;
    void operator()(EVP_MD_CTX* context) const { crypto->mdCtxFree(context); }
};

std::string lowerHex(const unsigned char* bytes, size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The high half comes first: the byte 0x3a gives "3", then "a".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

}  // namespace

Result<std::string> getFileMD5(const std::filesystem::path& path, uint64_t maxBytes) {
    return getFileMD5(programCryptoApi(), path, maxBytes);
}

Result<std::string> getFileMD5(const Result<CryptoApi>& cryptoApi,
                               const std::filesystem::path& path, uint64_t maxBytes) {
    const std::string pathText = path.string();
    std::error_code statusError;
    const auto status = std::filesystem::status(path, statusError);
    // A missing file may be reported by its status alone, without an error code; the message then
    // comes from the standard error for it.
    if (statusError || !std::filesystem::exists(status)) {
        const Error error(
            "stat " + pathText + ": " +
            (statusError ? statusError.message()
                         : std::make_error_code(std::errc::no_such_file_or_directory).message()));
        LogError("不存在:", pathText, error);
        return std::unexpected(error);
    }

    // Looked at after the path, so a missing file is reported as missing even when the library is
    // too.
    if (!cryptoApi) {
        const Error error("md5 " + pathText +
                          ": the digest cannot be set up: " + cryptoApi.error().text);
        LogError(error);
        return std::unexpected(error);
    }
    const CryptoApi& crypto = *cryptoApi;
    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(crypto.mdCtxNew(),
                                                                 DigestContextFree{&crypto});
    if (!context || crypto.digestInitEx(context.get(), crypto.md5(), nullptr) != 1) {
        const Error error("md5 " + pathText + ": the digest cannot be set up");
        LogError(error);
        return std::unexpected(error);
    }
    const auto read = platform::readRegularFile(path, maxBytes, [&](std::string_view piece) {
        crypto.digestUpdate(context.get(), piece.data(), piece.size());
        return Outcome{};
    });
    if (!read) {
        // The start of the reader's message tells a failed open from a failed read.
        if (read.error().text.starts_with("open "))
            LogError("open Failed:", pathText, read.error());
        else
            LogError(read.error());
        return std::unexpected(read.error());
    }
    // Room for the longest libcrypto digest; digestSize receives the length used, 16 bytes for
    // MD5.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestSize = 0;
    crypto.digestFinalEx(context.get(), digest.data(), &digestSize);
    return lowerHex(digest.data(), digestSize);
}

}  // namespace vorna
