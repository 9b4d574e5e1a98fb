// New files written in pieces, with the system's own calls (O_EXCL|O_NOFOLLOW; CREATE_NEW).
#include "platform/new_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using platform::NewFile;
using test::readFile;
using test::TempDir;

TEST(NewFile, PiecesReachTheFileAndOnlyAWholeOneStays) {
    // The default options and the user-only, durable ones must behave alike in all the steps
    // below.
    for (const platform::NewFileOptions options :
         {platform::NewFileOptions{},
          platform::NewFileOptions{.userOnly = true, .durable = true}}) {
        TempDir dir;
        {
            auto file = NewFile::create(dir / "whole", options);
            ASSERT_TRUE(file) << file.error().text;
            ASSERT_TRUE(file->write("first, "));
            // An empty piece is no error and adds nothing.
            ASSERT_TRUE(file->write(""));
            // One large piece behind the seven bytes of the first makes 100007 in the file; a
            // short write would show in the comparison below.
            ASSERT_TRUE(file->write(std::string(100000, 'x')));
            // Closing is what lets the file stay: without it the object would remove the file when
            // it goes out of scope.
            ASSERT_TRUE(file->close());
            EXPECT_FALSE(file->isOpen());
            // Closed: a write is an error, and the file stays as it was.
            EXPECT_FALSE(file->write("late"));
        }
        EXPECT_EQ(readFile(dir / "whole"), "first, " + std::string(100000, 'x'));

        // Not closed: neither a discarded file nor one dropped half-written stays behind.
        {
            auto dropped = NewFile::create(dir / "dropped", options);
            ASSERT_TRUE(dropped);
            ASSERT_TRUE(dropped->write("part"));
            auto discarded = NewFile::create(dir / "discarded", options);
            ASSERT_TRUE(discarded);
            ASSERT_TRUE(discarded->write("part"));
            discarded->discard();
            EXPECT_FALSE(fs::exists(dir / "discarded"));
            // The unfinished file is on disk as long as its object lives; the end of this block
            // destroys the object and with it the file.
            EXPECT_TRUE(fs::exists(dir / "dropped"));
        }
        EXPECT_FALSE(fs::exists(dir / "dropped"));
    }
}

TEST(NewFile, ANameThatIsTakenIsNeverOpened) {
    TempDir dir;
    test::writeFile(dir / "there", "kept");
    fs::create_directory(dir / "folder");
    // A file, a directory and a name whose parent does not exist. Creating fails for each, and the
    // checks below show that nothing was overwritten or replaced and that the absent parent was
    // not made.
    for (const fs::path& path : {dir / "there", dir / "folder", dir / "missing" / "file"}) {
        const auto file = NewFile::create(path);
        ASSERT_FALSE(file) << path;
        EXPECT_EQ(file.error().text.rfind("create ", 0), 0u) << file.error().text;
    }
    EXPECT_EQ(readFile(dir / "there"), "kept");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(NewFile, AMovedFileIsOwnedByItsNewHolderAlone) {
    TempDir dir;
    auto made = NewFile::create(dir / "moved");
    ASSERT_TRUE(made);
    NewFile holder = std::move(*made);
    // The result object still holds a NewFile after the move, but one that no longer owns a file.
    EXPECT_FALSE(made->isOpen());
    // Done while the new holder is still unfinished: a discard that remembered the path would
    // delete the file under it.
    made->discard();  // owns nothing: removes nothing
    ASSERT_TRUE(holder.write("content"));
    ASSERT_TRUE(holder.close());
    EXPECT_EQ(readFile(dir / "moved"), "content");

    // Taking another file's place discards the one it held.
    auto first = NewFile::create(dir / "first");
    auto second = NewFile::create(dir / "second");
    ASSERT_TRUE(first && second);
    *first = std::move(*second);
    EXPECT_FALSE(fs::exists(dir / "first"));
    ASSERT_TRUE(first->close());
    // The path moves along with the ownership, so first now stands for the second file, and
    // closing it is what keeps that one.
    EXPECT_EQ(first->path(), dir / "second");
    EXPECT_TRUE(fs::exists(dir / "second"));
}

}  // namespace
}  // namespace vorna
