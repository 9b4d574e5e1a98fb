/*
 * Exercises the rolling log file on real files: appending, rotating at a size limit, compressing
 * backups and deleting surplus ones. The fixture gives a temporary directory and a settable clock,
 * and its tests build a RollingFile from options(). Backup names carry the clock's time, so the
 * clock decides both what a backup is called and how old the others are. Housekeeping runs on its
 * own after a write, so the tests wait for it before they look at the folder. The Housekeeper test
 * at the end drives that background part alone.
 */
#include "core/log/rolling_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/log/backup_names.h"
#include "core/log/housekeeper.h"
#include "log_test_support.h"
#include "support/scoped_env.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string gunzip(const fs::path& path) {
    gzFile in = gzopen(path.string().c_str(), "rb");
    // A file that will not open yields a text with its path, so the caller's comparison fails and
    // shows which file it was.
    if (in == nullptr)
        return "<cannot open " + path.string() + ">";
    std::string text;
    char buffer[4096];
    int got;
    // gzread() returns 0 at the end and -1 on an error, and either one ends the loop.
    while ((got = gzread(in, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    gzclose(in);
    return text;
}

// A sorted set, because directory_iterator gives its entries in no fixed order.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

fs::perms permissionsOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
}

struct RollingFileTest : testing::Test {
    test::TempDir dir;
    FakeClock clock{fixedTime()};
    fs::path logFile() const { return dir.path() / "logs" / "log.log"; }
    RollingFileOptions options(uint64_t maxSize) {
        RollingFileOptions o;
        o.path = logFile();
        o.maxSize = maxSize;
        // Captures the fixture, so a RollingFile made from these options must not outlive it.
        // FakeClock locks, which lets the test move the time while another thread reads it.
        o.clock = [this] { return clock.now(); };
        return o;
    }
};

TEST(BackupNames, UtcTimeWithMillisecondsBetweenNameAndExtension) {
    const fs::path log = "/x/logs/log.log";
    EXPECT_EQ(backupPathFor(log, fixedTime()), fs::path("/x/logs/log-2024-03-03T05-03-55.123.log"));
    // Taking 123 ms away leaves a whole second, which is still written with three digits, .000.
    EXPECT_EQ(backupPathFor(log, fixedTime(-123ms)).filename(), "log-2024-03-03T05-03-55.000.log");
    // backupTimeOf() undoes backupPathFor(), and the .gz ending makes no difference to the time it
    // finds.
    EXPECT_EQ(backupTimeOf(log, "log-2024-03-03T05-03-55.123.log"), fixedTime());
    EXPECT_EQ(backupTimeOf(log, "log-2024-03-03T05-03-55.123.log.gz"), fixedTime());

    // Near misses that must not be taken for backups, since housekeeping may delete what it
    // recognises: among them a 30 February, an hour 24, a blank in place of the T and milliseconds
    // of two digits.
    for (const char* name :
         {"log.log", "log-2024-03-03T05-03-55.123.log.bak", "log-2024-03-03T05-03-55.12.log",
          "log-2024-3-03T05-03-55.123.log", "log-2024-02-30T05-03-55.123.log",
          "log-2024-03-03T24-00-00.000.log", "log-2024-03-03 05-03-55.123.log",
          "other-2024-03-03T05-03-55.123.log", "log-2024-03-03T05-03-55.123.txt", "log-.log",
          "log-2024-03-03T05-03-5x.123.log"}) {
        EXPECT_FALSE(backupTimeOf(log, name).has_value()) << name;
    }
}

TEST(RollingFileOptions, TheProgramsSettings) {
    const RollingFileOptions defaults;
    EXPECT_EQ(defaults.path, fs::path("./logs/log.log"));
    // 100 × 1024 × 1024 bytes.
    EXPECT_EQ(defaults.maxSize, 104857600u);
    EXPECT_EQ(defaults.maxBackups, 5u);
    EXPECT_EQ(defaults.maxAge, std::chrono::hours(30 * 24));
    EXPECT_TRUE(defaults.compress);
}

TEST_F(RollingFileTest, FirstLineCreatesTheDirectoryAndTheFile) {
    RollingFile file(options(1000));
    ASSERT_TRUE(file.write("one\n").has_value());
    ASSERT_TRUE(file.write("two\n").has_value());
    file.waitForHousekeeping();
    EXPECT_EQ(readFile(logFile()), "one\ntwo\n");
    // A new log file is private to its owner, mode 0600, though its directories may be readable by
    // others.
    EXPECT_EQ(permissionsOf(logFile()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_THAT(namesIn(logFile().parent_path()), testing::ElementsAre("log.log"));
}

TEST_F(RollingFileTest, ALineAnotherProcessAddsIsNotOverwritten) {
    // A file this object made itself, and one it found: in both, its next line goes after the
    // other writer's (a second start of the program adds one line to the running one's log).
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "found" : "made");
        // Clears what the previous round left, so that the "made" and "found" cases both start
        // from a known state.
        fs::remove_all(logFile().parent_path());
        if (existed)
            writeFile(logFile(), "old\n");
        RollingFile file(options(1000));
        ASSERT_TRUE(file.write("one\n").has_value());
        {
            std::ofstream other(logFile(), std::ios::binary | std::ios::app);
            other << "other\n";
        }
        // In the "made" round our first line ends at byte 4 and the other writer's at byte 10.
        // This line has to land at 10; written at a remembered offset of 4 it would destroy
        // "other".
        ASSERT_TRUE(file.write("two\n").has_value());
        file.waitForHousekeeping();
        EXPECT_EQ(readFile(logFile()), std::string(existed ? "old\n" : "") + "one\nother\ntwo\n");
    }
}

TEST_F(RollingFileTest, MissingDirectoriesAreMadeWith0755LessTheUmask) {
    const struct {
        mode_t umask;
        fs::perms want;
    } cases[] = {{022, fs::perms(0755)}, {002, fs::perms(0755)}, {077, fs::perms(0700)}};
    // The umask only takes bits away from 0755: 002 removes a group write bit that was not asked
    // for, so 0755 stays, while 077 leaves 0700.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        // to_string() prints the mask in decimal, so 022 gives "var18"; all that matters is that
        // each case gets a folder that does not exist yet.
        const fs::path top = dir.path() / ("var" + std::to_string(c.umask));
        // Set before the first write, because that is when the directories are made.
        test::ScopedUmask mask(c.umask);
        RollingFileOptions o = options(1000);
        o.path = top / "logs" / "log.log";
        RollingFile file(o);
        ASSERT_TRUE(file.write("one\n").has_value());
        file.waitForHousekeeping();
        EXPECT_EQ(permissionsOf(top), c.want);
        EXPECT_EQ(permissionsOf(top / "logs"), c.want);
        EXPECT_EQ(readFile(o.path), "one\n");
    }
}

TEST_F(RollingFileTest, AnExistingFileIsAppendedToAndCountsTowardsTheLimit) {
    fs::create_directories(logFile().parent_path());
    writeFile(logFile(), std::string(50, 'a'));
    {
        // The inner scope ends this object, so the next RollingFile has to learn the size of 80
        // from the file on disk.
        RollingFile file(options(100));
        ASSERT_TRUE(file.write(std::string(30, 'b')).has_value());
        file.waitForHousekeeping();
    }
    EXPECT_EQ(readFile(logFile()), std::string(50, 'a') + std::string(30, 'b'));
    {
        // 80 + 20 reaches the limit when the file is opened: rotate first.
        RollingFile file(options(100));
        ASSERT_TRUE(file.write(std::string(20, 'c')).has_value());
        file.waitForHousekeeping();
    }
    EXPECT_EQ(readFile(logFile()), std::string(20, 'c'));
    const fs::path backup = dir.path() / "logs" / "log-2024-03-03T05-03-55.123.log.gz";
    EXPECT_EQ(gunzip(backup), std::string(50, 'a') + std::string(30, 'b'));
}

TEST_F(RollingFileTest, TheLineThatWouldCrossTheLimitStartsAFreshFileAndTheOldOneIsCompressed) {
    // The first two lines make 80 bytes. The clock stands still through the first rotation, so the
    // backup is named after fixedTime() itself.
    RollingFile file(options(100));
    const std::string line(40, 'x');
    ASSERT_TRUE(file.write(line).has_value());
    ASSERT_TRUE(file.write(line).has_value());
    file.waitForHousekeeping();
    // Group read is added so that the mode differs from the 0600 of a new file; only then do the
    // checks below show that the fresh log and the archive both take over the old file's mode.
    fs::permissions(logFile(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(file.write("third\n").has_value());  // 86: still fits
    ASSERT_TRUE(file.write(line).has_value());       // 126: rotates
    file.waitForHousekeeping();

    EXPECT_EQ(readFile(logFile()), line);
    const fs::path backup = dir.path() / "logs" / "log-2024-03-03T05-03-55.123.log";
    fs::path compressed = backup;
    compressed += ".gz";
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(gunzip(compressed), line + line + "third\n");
    const auto kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    EXPECT_EQ(permissionsOf(logFile()), kept);
    EXPECT_EQ(permissionsOf(compressed), kept);

    // Exactly the limit fits into a fresh file.
    clock.set(fixedTime(1s));
    // The log holds 40 bytes, so 100 more would make 140 and it rotates first. The clock was moved
    // by a second, which gives this backup a name of its own, ending in 56.123.
    ASSERT_TRUE(file.write(std::string(100, 'y')).has_value());
    file.waitForHousekeeping();
    EXPECT_EQ(readFile(logFile()), std::string(100, 'y'));
    EXPECT_EQ(gunzip(dir.path() / "logs" / "log-2024-03-03T05-03-56.123.log.gz"), line);
}

TEST_F(RollingFileTest, ALineLongerThanTheLimitIsRefusedWhole) {
    RollingFile file(options(10));
    ASSERT_TRUE(file.write("short\n").has_value());
    const auto refused = file.write("0123456789A");
    ASSERT_FALSE(refused.has_value());
    // The error names both sizes, the line's 11 bytes and the limit of 10.
    EXPECT_THAT(refused.error().text, testing::HasSubstr("11 bytes"));
    EXPECT_THAT(refused.error().text, testing::HasSubstr("10 bytes"));
    file.waitForHousekeeping();
    EXPECT_EQ(readFile(logFile()), "short\n");
    // The refusal comes before any rotation: the log keeps its 6 bytes and no backup appears.
    EXPECT_EQ(namesIn(logFile().parent_path()).size(), 1u);
}

TEST_F(RollingFileTest, KeepsTheFiveNewestBackupsAndLeavesOtherFilesAlone) {
    const fs::path logs = logFile().parent_path();
    fs::create_directories(logs);
    // Seven backups, newest first by the time in their names; one of them exists both plain
    // and compressed and counts once.
    const std::vector<std::string> backups = {
        "log-2024-03-03T05-00-00.007.log.gz", "log-2024-03-03T04-00-00.006.log",
        "log-2024-03-03T04-00-00.006.log.gz", "log-2024-03-03T03-00-00.005.log.gz",
        "log-2024-03-02T23-59-59.999.log.gz", "log-2024-03-01T00-00-00.000.log.gz",
        "log-2024-02-29T00-00-00.000.log.gz", "log-2024-02-28T12-00-00.000.log",
    };
    // Each file holds its own name, so its content later tells which file it came from.
    for (const auto& name : backups)
        writeFile(logs / name, name);
    const std::vector<std::string> strangers = {"log.log.bak", "log-2024-13-01T00-00-00.000.log",
                                                "other-2024-03-03T05-00-00.007.log", "notes.txt"};
    for (const auto& name : strangers)
        writeFile(logs / name, name);
    // A directory whose name reads as a valid backup, years past the age limit; it must survive,
    // because only files are cleaned up.
    fs::create_directories(logs / "log-2020-01-01T00-00-00.000.log");

    RollingFile file(options(1000));
    // The first line is enough to start a housekeeping pass, with no rotation needed.
    ASSERT_TRUE(file.write("first\n").has_value());
    file.waitForHousekeeping();

    std::set<std::string> want(strangers.begin(), strangers.end());
    // All seven times lie within 30 days, so the count alone decides: the five from 3 March 05:00
    // back to 1 March stay, and those of 29 and 28 February go.
    want.insert({"log.log", "log-2020-01-01T00-00-00.000.log", "log-2024-03-03T05-00-00.007.log.gz",
                 "log-2024-03-03T04-00-00.006.log.gz", "log-2024-03-03T03-00-00.005.log.gz",
                 "log-2024-03-02T23-59-59.999.log.gz", "log-2024-03-01T00-00-00.000.log.gz"});
    EXPECT_EQ(namesIn(logs), want);
    // The plain twin was compressed over the older archive of the same name.
    EXPECT_EQ(gunzip(logs / "log-2024-03-03T04-00-00.006.log.gz"),
              "log-2024-03-03T04-00-00.006.log");
    for (const auto& name : strangers)
        EXPECT_EQ(readFile(logs / name), name);
}

TEST_F(RollingFileTest, BackupsOlderThanThirtyDaysGoEvenWhenFewerThanFive) {
    const fs::path logs = logFile().parent_path();
    fs::create_directories(logs);
    // The clock says 2024-03-03T05:03:55.123Z; the cut-off is 30 × 24 hours earlier.
    writeFile(logs / "log-2024-02-02T05-03-55.124.log.gz", "young");
    // One millisecond past the cut-off, which is 2024-02-02T05:03:55.123 because February 2024 has
    // 29 days; the file above is one millisecond inside it.
    writeFile(logs / "log-2024-02-02T05-03-55.122.log.gz", "old");
    writeFile(logs / "log-2023-12-31T00-00-00.000.log", "older");

    RollingFile file(options(1000));
    ASSERT_TRUE(file.write("first\n").has_value());
    file.waitForHousekeeping();
    EXPECT_EQ(namesIn(logs),
              (std::set<std::string>{"log.log", "log-2024-02-02T05-03-55.124.log.gz"}));
}

TEST_F(RollingFileTest, BackupYearsFarFromTodaySortAndAgeByTheirNames) {
    const fs::path logs = logFile().parent_path();
    fs::create_directories(logs);
    // Years a nanosecond clock cannot hold: 9999 and 2300 are the newest, 0001 and 1600 far
    // older than the 30-day limit.
    for (const char* name :
         {"log-9999-12-31T23-59-59.999.log.gz", "log-2300-01-01T00-00-00.000.log.gz",
          "log-2024-03-03T05-00-00.000.log.gz", "log-1600-06-01T00-00-00.000.log.gz",
          "log-0001-01-01T00-00-00.000.log.gz"}) {
        writeFile(logs / name, name);
    }
    RollingFileOptions o = options(1000);
    // The years 9999 and 2300 take both places, so the backup of 2024 goes by count although it is
    // hours old. Signed 64-bit nanoseconds since 1970 end in 2262, and a time that wrapped round
    // would sort wrongly here.
    o.maxBackups = 2;
    RollingFile file(o);
    ASSERT_TRUE(file.write("first\n").has_value());
    file.waitForHousekeeping();
    EXPECT_EQ(namesIn(logs), (std::set<std::string>{"log.log", "log-9999-12-31T23-59-59.999.log.gz",
                                                    "log-2300-01-01T00-00-00.000.log.gz"}));
    // Year 0000 is refused, while 0001 above was recognised and deleted for its age.
    EXPECT_FALSE(backupTimeOf(logFile(), "log-0000-01-01T00-00-00.000.log").has_value());
}

TEST_F(RollingFileTest, ABackupThatCannotBeCompressedIsKeptForTheNextPass) {
    const fs::path logs = logFile().parent_path();
    // A directory that is not empty holds the archive's name, so the compressed file cannot take
    // its place.
    fs::create_directories(logs / "log-2024-03-03T05-00-00.000.log.gz" / "blocker");
    writeFile(logs / "log-2024-03-03T05-00-00.000.log", "plain");

    RollingFile file(options(1000));
    ASSERT_TRUE(file.write("first\n").has_value());
    file.waitForHousekeeping();
    // The plain file may go only once its archive exists; otherwise a failed compression would
    // lose the log text.
    EXPECT_EQ(readFile(logs / "log-2024-03-03T05-00-00.000.log"), "plain");
    EXPECT_TRUE(fs::exists(logs / "log-2024-03-03T05-00-00.000.log.gz" / "blocker"));
}

TEST_F(RollingFileTest, AFileThatCouldNotBeOpenedIsTriedAgainAtTheNextLine) {
    // A plain file where the log directory should be.
    writeFile(dir.path() / "logs", "in the way");
    RollingFile file(options(1000));
    const auto first = file.write("lost\n");
    // The failure comes back as an error value and leaves the object usable. The refused line is
    // not kept for later: the file ends up with "kept" alone.
    ASSERT_FALSE(first.has_value());
    EXPECT_THAT(first.error().text, testing::HasSubstr("logs"));

    fs::remove(dir.path() / "logs");
    ASSERT_TRUE(file.write("kept\n").has_value());
    file.waitForHousekeeping();
    EXPECT_EQ(readFile(logFile()), "kept\n");
}

TEST(Housekeeper, RequestsThatArriveWhileOneIsPendingAreMerged) {
    std::mutex gate;
    std::condition_variable opened;
    bool release = false;
    bool firstStarted = false;
    int passes = 0;
    // The pass runs on another thread and blocks until release is set. Waiting gives up the gate,
    // so the test can take it meanwhile. The keeper is declared last and so is destroyed before
    // the variables its pass refers to.
    Housekeeper keeper([&] {
        std::unique_lock guard(gate);
        ++passes;
        firstStarted = true;
        opened.notify_all();
        opened.wait(guard, [&] { return release; });
    });
    keeper.request();
    {
        std::unique_lock guard(gate);
        // Without this wait the 20 requests could arrive before the first pass began and merge
        // with it, making the count 1. The limit of 30 seconds turns a hang into a failure.
        ASSERT_TRUE(opened.wait_for(guard, 30s, [&] { return firstStarted; }));
    }
    for (int i = 0; i < 20; ++i)
        keeper.request();  // one pass running, these merge into one
    {
        std::lock_guard guard(gate);
        // Set under the gate, so the change cannot slip in between the pass's check of release and
        // its going to sleep, which would lose the wake-up.
        release = true;
    }
    opened.notify_all();
    keeper.waitIdle();
    std::lock_guard guard(gate);
    // One pass for the first request and one for the 20 merged ones; the second finds release
    // already true and does not block.
    EXPECT_EQ(passes, 2);
}

}  // namespace
}  // namespace vorna
