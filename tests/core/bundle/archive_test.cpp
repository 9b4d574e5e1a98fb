/*
 * Writes archives with writeArchiveFile in both forms and reads them back with a reader that
 * checks the layout as it goes. The shared tests take a FormCase, which pairs a form with its
 * reader, so the tar.gz and the zip face the same demands. The refusal tests put an old file at
 * the target first, then check that it is unchanged and that the folder holds one item, which
 * shows that a failed write leaves no partial file behind. The last test covers only what a tar
 * stores, the folder's mode.
 */
#include "core/bundle/archive.h"

#include <gtest/gtest.h>

#include <stop_token>

#include "archive_entries.h"
#include "archive_reader.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

using test::text;

// The order matters: the stop test replaces entries[1], the long log, by index.
std::vector<ArchiveEntry> sampleEntries() {
    std::string big;
    // Lines of about 11 bytes take some 27,500 rounds, so the product stays near 218 million and
    // fits an int. 7919 and 100003 share no factor, so no line repeats.
    for (int i = 0; big.size() < 300000; ++i)
        big += "line " + std::to_string(i * 7919 % 100003) + "\n";
    // A multiple of 512 needs no padding, so a writer that always padded would misplace the next
    // header.
    std::string blocks(1024, 'b');  // exactly two tar blocks
    // The last name is 99 bytes long and fits ustar's 100-byte name field, but with "service/" it
    // is 107, so the path has to be split at a slash into prefix and name.
    return {text("report.txt", "-------- 本地信息 --------\r\n"), text("log/log.log", big),
            text("empty.txt", ""), text("blocks.bin", blocks),
            text("service/a-name-that-makes-the-whole-path-longer-than-one-hundred-bytes-"
                 "in-the-archive-for-ustar-prefix.json",
                 "{}")};
}

using ReadFn = test::ReadArchive (*)(const std::string&);

// The reader must match the form, since each reader understands one layout only.
struct FormCase {
    const char* name;
    platform::ArchiveForm form;
    ReadFn read;
};

class ArchiveForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(ArchiveForms, HoldEveryEntryByteForByteUnderTheFolder) {
    test::TempDir dir;
    const auto target = dir / "bundle";
    const std::vector<ArchiveEntry> entries = sampleEntries();
    ASSERT_TRUE(writeArchiveFile(target, GetParam().form, "vorna-diagnostics-x", entries));
    const test::ReadArchive archive = GetParam().read(test::readFile(target));
    ASSERT_EQ(archive.error, "");
    // Equal counts together with each name being found below rule out both missing and extra
    // files.
    ASSERT_EQ(archive.files.size(), entries.size());
    for (const ArchiveEntry& entry : entries) {
        const auto found = archive.files.find("vorna-diagnostics-x/" + entry.name);
        ASSERT_NE(found, archive.files.end()) << entry.name;
        std::string expected;
        // The content function runs a second time here, after the archive was written, so it has
        // to give the same bytes on each call.
        ASSERT_TRUE(entry.content([&expected](std::string_view piece) {
            expected.append(piece);
            return Outcome{};
        }));
        EXPECT_EQ(found->second, expected) << entry.name;
    }
    // Nothing is left beside the archive.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_P(ArchiveForms, AnEntryThatBreaksItsSizeFailsAndLeavesTheOldFile) {
    test::TempDir dir;
    const auto target = dir / "bundle";
    test::writeFile(target, "the bundle from before");
    // The entry holds five bytes but declares 4, then 6, so the content is once too long and once
    // too short. The second round also relies on the first having left the old file alone.
    for (const int change : {-1, +1}) {
        std::vector<ArchiveEntry> entries = {text("a.txt", "12345")};
        entries[0].size = static_cast<uint64_t>(5 + change);
        const Outcome written = writeArchiveFile(target, GetParam().form, "folder", entries);
        ASSERT_FALSE(written);
        // The message has to name the entry, so that a reader of the error knows which one was at
        // fault.
        EXPECT_NE(written.error().text.find("a.txt"), std::string::npos) << written.error().text;
        EXPECT_EQ(test::readFile(target), "the bundle from before");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
}

TEST_P(ArchiveForms, AStopOnTheWayLeavesTheOldFileAndNothingBeside) {
    test::TempDir dir;
    const auto target = dir / "bundle";
    test::writeFile(target, "the bundle from before");
    std::stop_source stop;
    std::vector<ArchiveEntry> entries = sampleEntries();
    // The quit comes while the log is being written.
    ArchiveEntry& log = entries[1];
    // The replacement yields exactly log.size bytes, read before the assignment, so a wrong size
    // cannot be what makes the write fail. The first 100 bytes go through, then the stop is
    // requested, and the rest follows.
    log.content = [&stop, content = std::string(log.size, 'x')](const ByteSink& sink) -> Outcome {
        if (Outcome done = sink(std::string_view(content).substr(0, 100)); !done)
            return done;
        stop.request_stop();
        return sink(std::string_view(content).substr(100));
    };
    const Outcome written =
        writeArchiveFile(target, GetParam().form, "folder", entries, stop.get_token());
    ASSERT_FALSE(written);
    // The kind tells a stop from the size failure tested above.
    EXPECT_EQ(written.error().kind, ErrorKind::Stopped);
    EXPECT_EQ(test::readFile(target), "the bundle from before");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_P(ArchiveForms, NamesThatCouldLeaveTheFolderAreRefused) {
    test::TempDir dir;
    // These climb out, start at the root, or have an empty or "." component; the backslash is a
    // separator on Windows.
    for (const char* bad :
         {"../escape", "/absolute", "a/../../b", "a//b", "a\\b", "", "a/", "./a"}) {
        const Outcome written =
            writeArchiveFile(dir / "bundle", GetParam().form, "folder", {text(bad, "x")});
        EXPECT_FALSE(written) << bad;
    }
    // The top folder's name is held to the same rule as the entries' names.
    EXPECT_FALSE(writeArchiveFile(dir / "bundle", GetParam().form, "..", {text("a", "x")}));
    // All attempts share one target, so this single check covers each of them.
    EXPECT_FALSE(std::filesystem::exists(dir / "bundle"));
}

// The last argument turns each case's name into the test's suffix, which may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, ArchiveForms,
    ::testing::Values(FormCase{"TarGz", platform::ArchiveForm::TarGz, &test::readTarGz},
                      FormCase{"Zip", platform::ArchiveForm::Zip, &test::readZip}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TarGz, TheFolderComesFirstAndModesAreUsual) {
    test::TempDir dir;
    ASSERT_TRUE(writeArchiveFile(dir / "b.tar.gz", platform::ArchiveForm::TarGz, "folder",
                                 {text("a.txt", "x")}));
    const test::ReadArchive archive = test::readTarGz(test::readFile(dir / "b.tar.gz"));
    ASSERT_EQ(archive.error, "");
    // The mode is compared as the octal text of the header. Comparing the whole map also shows
    // that no second folder was recorded.
    EXPECT_EQ(archive.folders, (std::map<std::string, std::string>{{"folder/", "0000755"}}));
}

}  // namespace
}  // namespace vorna
