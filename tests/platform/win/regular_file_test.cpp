// Bounded reading of regular files and the making of new files, with the real Win32 calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "core/whole_file.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Gives the path as UTF-8, the form the expected error texts are built in. path.string() would go
// through the system's code page, which may have no Han characters. u8string returns char8_t units
// in C++20, hence the copy into a std::string.
std::string text(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// Closes its handle at the end of the scope, also when an ASSERT leaves the test early.
// INVALID_HANDLE_VALUE stands for nothing to close. Each copy would close the same handle, so it
// is made in place and not copied.
struct Handle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
};

TEST(RegularFile, ReadsAWholeFileUpToItsBoundInPieces) {
    TempDir dir;
    writeFile(dir / "four", "1234");
    // The bound is inclusive: four bytes pass a bound of 4, and an empty file passes a bound of 0.
    EXPECT_EQ(readWholeFile(dir / "four", 4).value(), "1234");
    writeFile(dir.path() / L"\u540D\u5B57 file", "Han name");
    EXPECT_EQ(readWholeFile(dir.path() / L"\u540D\u5B57 file", 8).value(), "Han name");
    writeFile(dir / "empty", "");
    EXPECT_EQ(readWholeFile(dir / "empty", 0).value(), "");

    // Larger than one read: every piece arrives, in order, and the bound is the whole size.
    std::string big(200 * 1024 + 7, '\0');
    // The pattern repeats every 251 bytes, a prime, so it falls out of step with blocks of a power
    // of two: such a block lost, repeated or swapped would show in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 % 251);
    writeFile(dir / "big", big);
    int pieces = 0;
    std::string got;
    const auto read = platform::readRegularFile(dir / "big", big.size(), [&](std::string_view p) {
        ++pieces;
        got.append(p);
        return Outcome{};
    });
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(got, big);
    // Only more than one piece is asked for; the size of a piece is left open.
    EXPECT_GT(pieces, 1);

    // A reader that stops early gets its own error back.
    const auto stopped = platform::readRegularFile(
        dir / "big", big.size(), [](std::string_view) -> Outcome { return fail("enough"); });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().text, "enough");
}

TEST(RegularFile, RefusesWhatIsNotARegularFileWithinItsBound) {
    TempDir dir;
    writeFile(dir / "four", "1234");
    fs::create_directory(dir / "folder");
    const struct {
        fs::path path;
        uint64_t bound;
        std::string text;  // "...": a prefix
        ErrorKind kind;
    } refused[] = {
        {dir / "four", 3, "read " + text(dir / "four") + ": the file is larger than 3 bytes",
         ErrorKind::TooLarge},
        {dir / "folder", 100, "read " + text(dir / "folder") + ": is a directory",
         ErrorKind::Other},
        {dir / "missing", 100, "open " + text(dir / "missing") + ": ...", ErrorKind::FileNotFound},
        {dir / "no folder" / "file", 100, "open " + text(dir / "no folder" / "file") + ": ...",
         ErrorKind::FileNotFound},
        // A device opens like a file but never ends; its old DOS name is one in every folder.
        {L"NUL", 100, "read NUL: is not a regular file", ErrorKind::Other},
        {dir / "NUL", 100, "read " + text(dir / "NUL") + ": is not a regular file",
         ErrorKind::Other},
    };
    for (const auto& c : refused) {
        // Refusal must come before the first piece: for the file of 4 bytes with a bound of 3, the
        // reader is not given the first 3 bytes either.
        bool called = false;
        const auto read = platform::readRegularFile(c.path, c.bound, [&](std::string_view) {
            called = true;
            return Outcome{};
        });
        ASSERT_FALSE(read) << c.path;
        // The system's own reason follows the prefix and is not fixed here, so the three dots are
        // cut off, what precedes them is compared, and the message must be longer than that.
        if (c.text.ends_with("...")) {
            const std::string prefix = c.text.substr(0, c.text.size() - 3);
            EXPECT_EQ(read.error().text.substr(0, prefix.size()), prefix);
            EXPECT_GT(read.error().text.size(), prefix.size()) << "no reason given";
        } else {
            EXPECT_EQ(read.error().text, c.text);
        }
        EXPECT_EQ(read.error().kind, c.kind) << c.path;
        EXPECT_FALSE(called) << c.path;
    }
}

TEST(RegularFile, AFileHeldExclusivelyByAnotherIsAnOpenError) {
    TempDir dir;
    writeFile(dir / "held", "secret");
    // Share mode 0 keeps out every later open for reading, this process's own included, so the
    // attempt fails at the open step.
    Handle held{::CreateFileW((dir / "held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)};
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    const auto read = readWholeFile(dir / "held", 100);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().text.rfind("open " + text(dir / "held") + ": ", 0), 0u)
        << read.error().text;
    EXPECT_EQ(read.error().text.find("secret"), std::string::npos);
}

TEST(RegularFile, APipeIsRefusedWithoutWaitingForAWriter) {
    const std::wstring name =
        L"\\\\.\\pipe\\vorna-read-test-" + std::to_wstring(::GetCurrentProcessId());
    // This end only writes, and the test never writes to it, so a read that waited for data would
    // not return: that the test ends at all is part of what it shows.
    Handle pipe{::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   1, 4096, 4096, 0, nullptr)};
    ASSERT_NE(pipe.handle, INVALID_HANDLE_VALUE) << ::GetLastError();
    bool called = false;
    const auto read = platform::readRegularFile(name, 100, [&](std::string_view) {
        called = true;
        return Outcome{};
    });
    ASSERT_FALSE(read);
    EXPECT_FALSE(called);
}

TEST(NewFile, IsMadeOnlyWhereNothingIsYet) {
    // Both sets of options must keep the same rules, so the whole body runs for each, with a new
    // folder.
    for (const platform::NewFileOptions options :
         {platform::NewFileOptions{},
          platform::NewFileOptions{.userOnly = true, .durable = true}}) {
        const auto write = [&options](const fs::path& path, std::string_view content) {
            return platform::writeNewFile(path, content, options);
        };
        TempDir dir;
        const fs::path han = dir.path() / L"\u65B0 file";
        ASSERT_TRUE(write(han, "content"));
        EXPECT_EQ(readFile(han), "content");

        // Never through what is there already: the file keeps its content.
        const auto again = write(han, "other");
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().text.rfind("create " + text(han) + ": ", 0), 0u)
            << again.error().text;
        EXPECT_EQ(readFile(han), "content");

        const auto noFolder = write(dir / "missing" / "file", "x");
        ASSERT_FALSE(noFolder);
        EXPECT_EQ(noFolder.error().text.rfind("create ", 0), 0u) << noFolder.error().text;
        // A missing parent folder is an error and is not made on the way.
        EXPECT_FALSE(fs::exists(dir / "missing"));

        // No content still makes a file, of zero bytes.
        ASSERT_TRUE(write(dir / "empty", ""));
        EXPECT_EQ(fs::file_size(dir / "empty"), 0u);
    }
}

}  // namespace
}  // namespace vorna
