/*
 * Checks how a failure gets its kind: from errno for file calls, and from a status number stored
 * beside the text for HTTP answers.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "base/error.h"
#include "core/whole_file.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

TEST(ErrorKind, FileCallFailuresAreSortedByTheirErrno) {
    const struct {
        int code;
        ErrorKind kind;
    } cases[] = {
        {ENOENT, ErrorKind::FileNotFound},
        {ENOTDIR, ErrorKind::FileNotFound},
        {EACCES, ErrorKind::PermissionDenied},
        {EPERM, ErrorKind::PermissionDenied},
        {EIO, ErrorKind::Other},
        {0, ErrorKind::Other},
    };
    for (const auto& c : cases) {
        // The code is printed on a mismatch because the table rows have no names.
        EXPECT_EQ(errnoKind(c.code), c.kind) << c.code;
    }
}

TEST(ErrorKind, AMissingFileIsNotFoundAndKeepsItsText) {
    test::TempDir dir;
    // The directory is new, so the open fails with ENOENT, and the system's words for it end the
    // message.
    const auto read = readWholeFile(dir.path() / "absent", smallFileLimit);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::FileNotFound);
    EXPECT_EQ(read.error().text,
              "open " + (dir.path() / "absent").string() + ": No such file or directory");
}

TEST(ErrorKind, HttpStatusCarriesItsNumber) {
    const Error refused = Error::fromHttpStatus(401, "HTTP 401");
    EXPECT_TRUE(refused.isHttpStatus(401));
    EXPECT_FALSE(refused.isHttpStatus(404));
    // The number is not parsed out of the text: an Error made from the same words alone matches no
    // status and compares unequal.
    EXPECT_FALSE(Error("HTTP 401").isHttpStatus(401));
    EXPECT_NE(refused, Error("HTTP 401"));
}

}  // namespace
}  // namespace vorna
