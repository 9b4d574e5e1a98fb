/*
 * Checks that a whole-file read accepts regular files, directly or through a symlink, up to an
 * inclusive byte bound, and refuses a folder, a pipe, a device and a missing path. One temporary
 * directory holds a sample of each, and a table pairs every refused path with its exact error
 * text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/whole_file.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

TEST(RegularFile, ReadsOnlyRegularFilesUpToTheirBound) {
    test::TempDir dir;
    test::writeFile(dir / "four", "1234");
    fs::create_symlink(dir / "four", dir / "link");
    fs::create_directory(dir / "folder");
    // Nothing opens the other end of this pipe, so a reader that did a plain blocking open would
    // hang here instead of returning an error.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");

    // The file has 4 bytes: a bound of 4 still passes, while the table's bound of 3 fails.
    EXPECT_EQ(readWholeFile(dir / "four", 4).value(), "1234");
    EXPECT_EQ(readWholeFile(dir / "link", 4).value(), "1234");
    const struct {
        const char* name;
        uint64_t bound;
        std::string want;
    } refused[] = {
        {"four", 3, "read " + (dir / "four").string() + ": the file is larger than 3 bytes"},
        {"folder", 100, "read " + (dir / "folder").string() + ": is a directory"},
        {"pipe", 100, "read " + (dir / "pipe").string() + ": is a named pipe, not a regular file"},
        {"zero", 100, "read " + (dir / "zero").string() + ": is a device, not a regular file"},
        {"missing", 100, "open " + (dir / "missing").string() + ": No such file or directory"},
    };
    for (const auto& c : refused) {
        const auto read = readWholeFile(dir / c.name, c.bound);
        ASSERT_FALSE(read.has_value()) << c.name;
        EXPECT_EQ(read.error().text, c.want);
    }
    EXPECT_EQ(readWholeFile(dir / "four", 3).error().kind, ErrorKind::TooLarge);

    // A reader that stops early gets its own error back.
    const auto stopped = platform::readRegularFile(
        dir / "four", 4, [](std::string_view) -> Outcome { return fail("enough"); });
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().text, "enough");
}

}  // namespace
}  // namespace vorna
