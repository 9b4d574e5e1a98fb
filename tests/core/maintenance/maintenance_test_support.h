#pragma once
// Test data and Ed25519 keys for the planet and update tests, with the shared file helpers.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/eventually.h"
#include "support/temp_dir.h"

namespace vorna::test {

// Bytes that no compression makes much smaller.
inline std::string noisyBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // Unsigned arithmetic wraps modulo 2^32, so equal seeds give equal bytes on every platform.
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. With seed 0 the state starts at 1, the first step gives 1015568748, and the
        // byte is 60, the character '<'.
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Where a link planted at a download's name may point: a file of someone else's, and a file
// that does not exist yet. A download must write through neither.
struct LinkTargets {
    explicit LinkTargets(const TempDir& dir) : victim(dir / "victim"), unborn(dir / "unborn") {
        writeFile(victim, victimContent);
    }
    // Both are as they were: the victim's content kept, the unborn file still not there.
    void expectUntouched() const {
        EXPECT_EQ(readFile(victim), victimContent);
        EXPECT_FALSE(std::filesystem::exists(unborn));
    }

    static constexpr const char* victimContent = "someone else's file";
    const std::filesystem::path victim;
    const std::filesystem::path unborn;
};

// The MD5 digest of content as the planet check logs it: 32 lower-case hexadecimal digits.
inline std::string md5Hex(const std::string& content) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(content.data(), content.size(), digest, &size, EVP_md5(), nullptr) != 1)
        ADD_FAILURE() << "MD5 failed";
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// An Ed25519 key pair made for one test.
class SigningKey {
  public:
    SigningKey() {
        EVP_PKEY* key = nullptr;
        const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
        if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
            EVP_PKEY_keygen(context.get(), &key) != 1) {
            ADD_FAILURE() << "Ed25519 key generation failed";
        }
        key_.reset(key);
    }

    std::string publicKeyHex() const {
        unsigned char raw[32];
        size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(key_.get(), raw, &size);
        static constexpr char digits[] = "0123456789abcdef";
        std::string hex;
        for (size_t i = 0; i < size; ++i) {
            hex += digits[raw[i] >> 4];
            hex += digits[raw[i] & 15];
        }
        return hex;
    }

    // The raw 64-byte signature of content.
    std::string sign(const std::string& content) const {
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                              EVP_MD_CTX_free);
        std::string signature(64, '\0');
        size_t size = signature.size();
        // Ed25519 hashes internally, so no digest is named and the whole message goes through the
        // one-shot call.
        if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
            EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                           reinterpret_cast<const unsigned char*>(content.data()),
                           content.size()) != 1) {
            ADD_FAILURE() << "Ed25519 signing failed";
        }
        signature.resize(size);
        return signature;
    }

  private:
    // A deleter type instead of a function pointer lets key_ start out empty before the
    // constructor's body fills it.
    struct KeyFree {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    std::unique_ptr<EVP_PKEY, KeyFree> key_;
};

}  // namespace vorna::test
