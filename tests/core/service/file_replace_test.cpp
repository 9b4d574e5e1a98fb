/*
 * Checks that a file's content is exchanged by way of a complete temporary file beside it, which
 * is then renamed over the target. The rename step can be passed in as a function, which lets a
 * test look at both files just before it or make it fail. Counting the directory's entries
 * afterwards shows whether a temporary file was left behind.
 */
#include "core/service/file_replace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::readFile;

class FileReplace : public ::testing::Test {
  protected:
    size_t filesInDir() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    test::TempDir dir;
    // Initialised from dir, so it has to be declared after it; target_ depends on dir_ in the same
    // way.
    const fs::path dir_ = dir.path();
    const fs::path target_ = dir_ / "saved_networks.json";
};

TEST_F(FileReplace, AnInterruptionAfterTheTemporaryFileLeavesTheOriginalIntact) {
    // The unnamed stream is closed at the end of this statement, so the content is on disk before
    // the replacement starts.
    std::ofstream(target_) << "{\"old\":{}}";
    fs::path seenTemporary;
    const auto done = replaceFileContent(target_, "{\"new\":{}}",
                                         [&](const fs::path& from, const fs::path& to) -> Outcome {
                                             // The moment before the rename: the new content is
                                             // complete beside the old file.
                                             seenTemporary = from;
                                             // A rename replaces a file in one step only within
                                             // one file system, so the temporary file must be in
                                             // the same folder.
                                             EXPECT_EQ(from.parent_path(), to.parent_path());
                                             EXPECT_EQ(readFile(from), "{\"new\":{}}");
                                             EXPECT_EQ(readFile(to), "{\"old\":{}}");
                                             return fail("power lost");
                                         });
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().text, "power lost");
    EXPECT_EQ(readFile(target_), "{\"old\":{}}");
    EXPECT_FALSE(fs::exists(seenTemporary));
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(FileReplace, ReplacesTheContentKeepingThePermissionBits) {
    std::ofstream(target_) << "a much longer old content than the new one";
    // These bits, 0640, must be carried over to the new file, since the rename puts another file
    // in place of the old one.
    fs::permissions(target_,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(replaceFileContent(target_, "new"));
    EXPECT_EQ(readFile(target_), "new");
    EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(FileReplace, NeverCreatesAMissingFile) {
    bool replaced = false;
    const auto done = replaceFileContent(target_, "{}", [&](const fs::path&, const fs::path&) {
        replaced = true;
        return Outcome{};
    });
    ASSERT_FALSE(done);
    // The failure comes before the rename step, not from it.
    EXPECT_FALSE(replaced);
    EXPECT_EQ(filesInDir(), 0u);
}

TEST_F(FileReplace, CreationLeavesAFileThatAppearedMeanwhileAlone) {
    std::ofstream(target_) << "{\"theirs\":{}}";
    const auto created = createFileWithContent(target_, "{\"ours\":{}}");
    ASSERT_TRUE(created.has_value()) << created.error().text;
    // An existing file is not an error: the call succeeds and returns false for "not created".
    EXPECT_FALSE(*created);
    EXPECT_EQ(readFile(target_), "{\"theirs\":{}}");
    EXPECT_EQ(filesInDir(), 1u);
}

}  // namespace
}  // namespace vorna
