// The table of libcrypto's entry points: the program's, and tables of libraries that cannot
// serve, which fail every digest and every signature check with the reason.
#include "core/maintenance/crypto_api.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/maintenance/file_md5.h"
#include "core/maintenance/update_signature.h"
#include "maintenance_test_support.h"
#include "support/log_capture.h"

namespace vorna {
namespace {

using test::TempDir;

TEST(ProgramCryptoApi, IsMadeOnceForAllThreadsAndHasEveryEntry) {
    // Each test runs in a process of its own, so these are the first calls.
    std::vector<const Result<CryptoApi>*> seen(8, nullptr);
    {
        std::vector<std::jthread> threads;
        for (auto& slot : seen)
            threads.emplace_back([&slot] { slot = &programCryptoApi(); });
    }
    for (const auto* table : seen)
        EXPECT_EQ(table, seen.front());
    const Result<CryptoApi>& table = *seen.front();
    ASSERT_TRUE(table.has_value()) << table.error().text;
    for (const bool present :
         {table->mdCtxNew != nullptr, table->mdCtxFree != nullptr, table->md5 != nullptr,
          table->digestInitEx != nullptr, table->digestUpdate != nullptr,
          table->digestFinalEx != nullptr, table->pkeyNewRawPublicKey != nullptr,
          table->pkeyFree != nullptr, table->digestVerifyInit != nullptr,
          table->digestVerify != nullptr}) {
        EXPECT_TRUE(present);
    }
}

class UnusableCryptoApi : public ::testing::Test {
  protected:
    struct Case {
        const char* library;
        std::string reason;  // how the table's error starts, before the loader's words
    };
    const std::vector<Case> cases = {
        {"libvorna-missing.so.0", "libvorna-missing.so.0 could not be loaded: "},
        // A library that is there but is not libcrypto.
        {"libc.so.6", "EVP_MD_CTX_new is missing from libc.so.6: "},
    };
    TempDir dir;
    test::SigningKey publisher;
    std::string content = test::noisyBytes(3000, 7);
    std::filesystem::path file = dir / "planet";

    void SetUp() override { test::writeFile(file, content); }
};

TEST_F(UnusableCryptoApi, TheDigestFailsWithTheReasonAndLogsIt) {
    for (const auto& c : cases) {
        const Result<CryptoApi> table = loadCryptoApi(c.library);
        ASSERT_FALSE(table.has_value()) << c.library;
        EXPECT_TRUE(table.error().text.starts_with(c.reason)) << table.error().text;

        test::LogCapture log;
        const auto digest = getFileMD5(table, file, documentFileLimit);
        ASSERT_FALSE(digest.has_value()) << c.library;
        EXPECT_EQ(digest.error().text,
                  "md5 " + file.string() + ": the digest cannot be set up: " + table.error().text);
        ASSERT_EQ(log.levelsAndMessages().size(), 1u) << c.library;
        EXPECT_EQ(log.levelsAndMessages()[0], "ERROR\t" + digest.error().text);
    }
}

TEST_F(UnusableCryptoApi, TheSignatureCheckFailsWithTheReason) {
    for (const auto& c : cases) {
        const Result<CryptoApi> table = loadCryptoApi(c.library);
        ASSERT_FALSE(table.has_value()) << c.library;
        const Outcome checked =
            verifyUpdateSignature(table, file, publisher.sign(content), publisher.publicKeyHex());
        ASSERT_FALSE(checked.has_value()) << c.library;
        EXPECT_EQ(checked.error().text,
                  "the signature check cannot be set up: " + table.error().text);
    }
}

}  // namespace
}  // namespace vorna
