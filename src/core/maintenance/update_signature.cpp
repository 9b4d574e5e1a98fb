#include "core/maintenance/update_signature.h"

#include <array>
#include <memory>
#include <optional>

#include "base/text.h"
#include "core/maintenance/crypto_api.h"
#include "core/whole_file.h"

namespace vorna {

namespace {

constexpr size_t publicKeySize = 32;

// Both deleters call through the table they point to, so that table has to outlive the handles.
struct KeyFree {
    const CryptoApi* crypto = nullptr;
    void operator()(EVP_PKEY* key) const { crypto->pkeyFree(key); }
};
struct ContextFree {
    const CryptoApi* crypto = nullptr;
    void operator()(EVP_MD_CTX* context) const { crypto->mdCtxFree(context); }
};

// Two digits make one byte, the high one first: "3f" gives 3 * 16 + 15 = 63. The length test keeps
// hex[2 * i + 1] in range.
std::optional<std::array<unsigned char, publicKeySize>> parseKey(std::string_view hex) {
    if (hex.size() != publicKeySize * 2)
        return std::nullopt;
    std::array<unsigned char, publicKeySize> key{};
    for (size_t i = 0; i < publicKeySize; ++i) {
        const int high = hexDigitValue(hex[2 * i]);
        const int low = hexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return key;
}

}  // namespace

Outcome verifyUpdateSignature(const std::filesystem::path& file, std::string_view signature,
                              std::string_view publicKeyHex) {
    return verifyUpdateSignature(programCryptoApi(), file, signature, publicKeyHex);
}

Outcome verifyUpdateSignature(const Result<CryptoApi>& cryptoApi, const std::filesystem::path& file,
                              std::string_view signature, std::string_view publicKeyHex) {
    const auto rawKey = parseKey(publicKeyHex);
    if (!rawKey)
        return fail("no valid update signing key is built in");
    if (signature.size() != updateSignatureSize) {
        return fail("the signature has " + std::to_string(signature.size()) + " bytes, not " +
                    std::to_string(updateSignatureSize));
    }
    const auto content = readWholeFile(file, updateSizeLimit);
    if (!content)
        return std::unexpected(content.error());

    if (!cryptoApi)
        return fail("the signature check cannot be set up: " + cryptoApi.error().text);
    const CryptoApi& crypto = *cryptoApi;
    // Declared before the context, so it is released after the context that uses it.
    const std::unique_ptr<EVP_PKEY, KeyFree> key(
        crypto.pkeyNewRawPublicKey(EVP_PKEY_ED25519, nullptr, rawKey->data(), rawKey->size()),
        KeyFree{&crypto});
    if (!key)
        return fail("the update signing key is not a valid Ed25519 key");
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(crypto.mdCtxNew(), ContextFree{&crypto});
    if (!context ||
        crypto.digestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return fail("the signature check cannot be set up");
    }
    const int verified = crypto.digestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
        reinterpret_cast<const unsigned char*>(content->data()), content->size());
    // A mismatch gives 0 and other failures may give a negative number, so only exactly 1 counts
    // as a match.
    if (verified != 1)
        return fail("the signature does not match " + file.string());
    return {};
}

}  // namespace vorna
