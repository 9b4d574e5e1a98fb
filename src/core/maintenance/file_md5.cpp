#include "core/maintenance/file_md5.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>

#include "core/log/logger.h"

namespace vorna {

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string lowerHex(const unsigned char* bytes, size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

}  // namespace

Result<std::string> getFileMD5(const std::filesystem::path& path) {
    const std::string pathText = path.string();
    std::error_code statusError;
    const auto status = std::filesystem::status(path, statusError);
    if (statusError || !std::filesystem::exists(status)) {
        const Error error(
            "stat " + pathText + ": " +
            (statusError ? statusError.message()
                         : std::make_error_code(std::errc::no_such_file_or_directory).message()));
        LogError("不存在:", pathText, error);
        return std::unexpected(error);
    }

    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        const Error error("open " + pathText + ": " + errnoText(errno));
        LogError("open Failed:", pathText, error);
        return std::unexpected(error);
    }

    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        const Error error("md5 " + pathText + ": the digest cannot be set up");
        LogError(error);
        return std::unexpected(error);
    }
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        errno = 0;
        file.read(buffer.data(), buffer.size());
        const std::streamsize got = file.gcount();
        if (got > 0)
            EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(got));
        if (file.eof())
            break;
        if (!file) {
            const Error error("read " + pathText + ": " + errnoText(errno));
            LogError(error);
            return std::unexpected(error);
        }
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestSize = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &digestSize);
    return lowerHex(digest.data(), digestSize);
}

}  // namespace vorna
