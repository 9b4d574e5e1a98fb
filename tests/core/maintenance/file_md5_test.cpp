/*
 * Checks the MD5 helper that the planet check relies on to compare files. The parameterized test
 * writes each content to a temporary file and expects the digest with nothing logged. The failure
 * tests capture the log as well, because a failed digest both returns an error and logs it once.
 */
#include "core/maintenance/file_md5.h"

#include <gtest/gtest.h>

#include "maintenance_test_support.h"
#include "support/log_capture.h"

namespace vorna {
namespace {

using test::TempDir;

// The content is a std::string because one case holds a zero byte; it is built with an explicit
// length of 9, since a plain literal would end at that byte.
struct DigestCase {
    std::string content;
    std::string digest;
};

// Test names and failure messages show the expected digest, not the case's bytes.
void PrintTo(const DigestCase& c, std::ostream* out) {
    *out << c.content.size() << " bytes, " << c.digest;
}

class FileDigest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(FileDigest, IsTheLowerCaseHexOfTheWholeContent) {
    TempDir dir;
    test::writeFile(dir / "planet", GetParam().content);
    test::LogCapture log;
    const auto digest = getFileMD5(dir / "planet");
    ASSERT_TRUE(digest.has_value()) << digest.error().text;
    EXPECT_EQ(*digest, GetParam().digest);
    EXPECT_TRUE(log.lines().empty());
}

// RFC 1321's test suite, plus a file far larger than one read.
INSTANTIATE_TEST_SUITE_P(
    Rfc1321, FileDigest,
    ::testing::Values(DigestCase{"", "d41d8cd98f00b204e9800998ecf8427e"},
                      DigestCase{"a", "0cc175b9c0f1b6a831c399e269772661"},
                      DigestCase{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                      DigestCase{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                      DigestCase{"12345678901234567890123456789012345678901234567890123456789012"
                                 "345678901234567890",
                                 "57edf4a22be3c955ac49da2e2107b67a"},
                      DigestCase{std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
                      DigestCase{std::string("\0\xff\x80planet", 9),
                                 "792cdb97f79caaa9bac03ce4c3d88c07"}));

TEST(FileDigestFailure, MissingFileLogsNotFoundWithThePathAndError) {
    TempDir dir;
    const auto path = dir / "planet";
    test::LogCapture log;
    const auto digest = getFileMD5(path);
    ASSERT_FALSE(digest.has_value());
    EXPECT_NE(digest.error().text.find(path.string()), std::string::npos);
    ASSERT_EQ(log.levelsAndMessages().size(), 1u);
    // The tag, the path and the error's text are joined without separators. The error's text names
    // the path too, so the path appears twice in the line.
    EXPECT_EQ(log.levelsAndMessages()[0], "ERROR\t不存在:" + path.string() + digest.error().text);
}

TEST(FileDigestFailure, DirectoryIsNoDigest) {
    TempDir dir;
    std::filesystem::create_directory(dir / "planet");
    test::writeFile(dir / "planet" / "inside", "x");
    test::LogCapture log;
    const auto digest = getFileMD5(dir / "planet");
    ASSERT_FALSE(digest.has_value());
    ASSERT_EQ(log.levelsAndMessages().size(), 1u);
    // On Linux a directory can be opened for reading and fails only when it is read, so this test
    // leaves the tag open and asks just for the level and the error's text.
    EXPECT_TRUE(log.levelsAndMessages()[0].starts_with("ERROR\t"));
    EXPECT_NE(log.levelsAndMessages()[0].find(digest.error().text), std::string::npos);
}

}  // namespace
}  // namespace vorna
