/*
 * Signs a build with a test key and checks that verifyUpdateSignature accepts exactly the matching
 * signature and public key. The fixture writes 5000 bytes to a temporary directory before each of
 * its tests, which then vary the signature, the key or the path. The script test runs sign-update
 * to make a key and a signature and passes both to the same check, so its steps depend on one
 * another.
 */
#include "core/maintenance/update_signature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "maintenance_test_support.h"

namespace vorna {
namespace {

using test::SigningKey;
using test::TempDir;

class UpdateSignature : public ::testing::Test {
  protected:
    TempDir dir;
    SigningKey publisher;
    std::string build = test::noisyBytes(5000, 1);
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::filesystem::path file = dir / "mirel.exe.tmp";

    void SetUp() override { test::writeFile(file, build); }
};

TEST_F(UpdateSignature, PublishersSignatureIsAccepted) {
    EXPECT_TRUE(verifyUpdateSignature(file, publisher.sign(build), publisher.publicKeyHex()));
    // The key may be written in capitals too.
    std::string upper = publisher.publicKeyHex();
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_TRUE(verifyUpdateSignature(file, publisher.sign(build), upper));
}

TEST_F(UpdateSignature, EverythingElseIsRejected) {
    const std::string key = publisher.publicKeyHex();
    std::string flipped = build;
    // One bit changes and the length stays 5000, so the content alone makes this signature wrong.
    flipped[2500] ^= 1;
    std::string badSignature = publisher.sign(build);
    badSignature[10] ^= 0x40;
    // A row spoils one input and keeps the other right, which ties the rejection to that input.
    // The short rows miss by one: substr(1) leaves 63 of 64.
    const struct {
        const char* what;
        std::string signature;
        std::string key;
    } cases[] = {
        {"signature of other content", publisher.sign(flipped), key},
        {"altered signature", badSignature, key},
        {"another publisher's key", publisher.sign(build), SigningKey().publicKeyHex()},
        {"no key built in", publisher.sign(build), ""},
        {"key one digit short", publisher.sign(build), key.substr(1)},
        {"key with a non-hex digit", publisher.sign(build), "g" + key.substr(1)},
        {"empty signature", "", key},
        {"signature one byte short", publisher.sign(build).substr(1), key},
        {"signature with a byte more", publisher.sign(build) + "x", key},
    };
    for (const auto& c : cases) {
        const Outcome checked = verifyUpdateSignature(file, c.signature, c.key);
        // Must stop the test here, since error() may be read only when no value is held.
        ASSERT_FALSE(checked.has_value()) << c.what;
        EXPECT_FALSE(checked.error().text.empty()) << c.what;
    }
}

// The signature is a valid one for empty content, so treating a failed read as an empty file would
// make this test fail.
TEST_F(UpdateSignature, UnreadableFileIsRejected) {
    EXPECT_FALSE(
        verifyUpdateSignature(dir / "missing", publisher.sign(""), publisher.publicKeyHex()));
}

// The publisher's script: its key and signature are the ones the program checks.
TEST(SignUpdateScript, KeyAndSignatureFitTheCheck) {
    TempDir dir;
    const std::string script = std::string(VORNA_SOURCE_DIR) + "/scripts/sign-update";
    const auto key = dir / "update-key.pem";
    const auto publicHex = dir / "public.hex";
    const auto build = dir / "mirel.exe";
    test::writeFile(build, test::noisyBytes(3000, 7));

    ASSERT_EQ(std::system(
                  ("'" + script + "' keygen '" + key.string() + "' > '" + publicHex.string() + "'")
                      .c_str()),
              0);
    ASSERT_EQ(
        std::system(
            ("'" + script + "' sign '" + key.string() + "' '" + build.string() + "'").c_str()),
        0);
    std::string hex = test::readFile(publicHex);
    ASSERT_FALSE(hex.empty());
    hex.pop_back();  // the line end
    // 64 hex digits stand for a 32-byte key.
    EXPECT_EQ(hex.size(), 64u);
    const std::string signature = test::readFile(dir / "mirel.exe.sig");
    EXPECT_EQ(signature.size(), 64u);
    EXPECT_TRUE(verifyUpdateSignature(build, signature, hex));

    // Never overwrites an existing key.
    EXPECT_NE(std::system(("'" + script + "' keygen '" + key.string() + "' 2>/dev/null").c_str()),
              0);
}

}  // namespace
}  // namespace vorna
