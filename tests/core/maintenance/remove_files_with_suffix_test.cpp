/*
 * Checks the cleanup that deletes directory entries whose names end in a given suffix and prints
 * one line for each entry it tries. The tests compare that output with the names left in a
 * temporary directory. The last test covers the wrapper that applies the cleanup to the working
 * directory, using the running executable's name plus ".bk" as the suffix.
 */
#include "core/maintenance/remove_files_with_suffix.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/platform.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Returns a set because directory iteration has no fixed order. Subdirectories are listed by name
// but not entered.
std::set<std::string> namesIn(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(RemoveFilesWithSuffix, RemovesOnlyTheExecutablesBackup) {
    test::TempDir dir;
    // The match is on the end of the name and respects case: "mirel.exe.bk.txt" contains the
    // suffix but does not end in it. The names that differ only in case need a case-sensitive file
    // system to exist side by side.
    for (const char* name : {"mirel.exe", "mirel.exe.bk", "MIREL.EXE.BK", "mirel.exe.BK",
                             "notes.bk", "old.bkp", "mirel.exe.bk.txt", "mirel.exe.b"}) {
        test::writeFile(dir / name, name);
    }
    std::ostringstream console;
    removeFilesWithSuffix(dir.path(), "mirel.exe.bk", console);

    EXPECT_EQ(console.str(), "成功删除文件 mirel.exe.bk\n");
    EXPECT_EQ(namesIn(dir.path()),
              (std::set<std::string>{"mirel.exe", "MIREL.EXE.BK", "mirel.exe.BK", "notes.bk",
                                     "old.bkp", "mirel.exe.bk.txt", "mirel.exe.b"}));
}

TEST(RemoveFilesWithSuffix, ReadOnlyFilesGoEmptyDirectoriesGoFullDirectoriesStay) {
    test::TempDir dir;
    test::writeFile(dir / "b.bk", "read-only");
    // On POSIX systems deleting a file needs write permission on its directory, not on the file
    // itself.
    fs::permissions(dir / "b.bk", fs::perms(0444));
    fs::create_directory(dir / "c.bk");
    fs::create_directory(dir / "a.bk");
    test::writeFile(dir / "a.bk" / "inside", "x");
    test::writeFile(dir / "d.bk", "next entries are still tried");
    std::ostringstream console;
    removeFilesWithSuffix(dir.path(), ".bk", console);

    const std::string notEmpty = std::make_error_code(std::errc::directory_not_empty).message();
    // The lines come in name order although a.bk was created after b.bk and c.bk, and the failure
    // on a.bk does not stop the entries after it.
    EXPECT_EQ(console.str(), "无法删除文件 a.bk : " + notEmpty +
                                 "\n"
                                 "成功删除文件 b.bk\n"
                                 "成功删除文件 c.bk\n"
                                 "成功删除文件 d.bk\n");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"a.bk"});
    EXPECT_EQ(test::readFile(dir / "a.bk" / "inside"), "x");
}

TEST(RemoveFilesWithSuffix, UnlistableDirectoryPrintsOneLine) {
    test::TempDir dir;
    std::ostringstream console;
    removeFilesWithSuffix(dir / "missing", ".bk", console);
    const std::string printed = console.str();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    EXPECT_TRUE(printed.ends_with("\n"));
    EXPECT_NE(printed.find((dir / "missing").string()), std::string::npos);
}

TEST(RemoveFilesWithSuffix, EmptySuffixRemovesNothing) {
    test::TempDir dir;
    test::writeFile(dir / "keep", "x");
    std::ostringstream console;
    // Every name ends in the empty string, so without special treatment this call would match the
    // whole directory.
    removeFilesWithSuffix(dir.path(), "", console);
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"keep"});
}

TEST(RemovePreviousBuildBackup, RemovesTheBackupOfThisExecutableFromTheWorkingDirectory) {
    const auto self = platform::executablePath();
    ASSERT_TRUE(self.has_value());
    // Built from the running test binary's own name, so the test holds whatever that binary is
    // called.
    const std::string backupName = self->filename().string() + ".bk";
    test::TempDir dir;
    test::writeFile(dir / backupName, "previous build");
    test::writeFile(dir / "other.bk", "not ours");

    std::ostringstream console;
    {
        test::ScopedWorkingDirectory here(dir.path());
        removePreviousBuildBackup(console);
    }

    EXPECT_EQ(console.str(), "成功删除文件 " + backupName + "\n");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"other.bk"});
}

}  // namespace
}  // namespace vorna
