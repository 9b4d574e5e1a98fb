/*
 * Checks the logger as calling code sees it: the line format with the caller's position, whole
 * lines from many threads, and start-up on the real relative path. LogInfo and LogError go through
 * the global sugarLogger, so a test that replaces that pointer must put the previous one back for
 * the tests that follow.
 */
#include "core/log/logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/log/backup_names.h"
#include "log_test_support.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(Logger, WritesOneLineWithTheCallSiteOfOurCode) {
    test::LogCapture capture;
    // Names the line of the LogInfo call just below; the two statements must stay adjacent, or the
    // comparison with the logged line number fails.
    const unsigned line = __LINE__ + 1;
    LogInfo("ztCtrl_Update->Err:", Error("connection refused"));
    LogError(std::vector<std::string>{"a", "b", "c"});
    LogInfo("100% sure %d");
    LogError(Error("first"), 42, "tail");

    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 4u);
    // Group 1 is the zone and group 2 the line number, which is compared separately because a
    // pattern cannot hold __LINE__.
    const std::regex format(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)\tINFO\tlog/logger_test\.cpp:(\d+)\tztCtrl_Update->Err:connection refused\n$)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, format)) << lines[0];
    EXPECT_EQ(match[2].str(), std::to_string(line));
    // In "first 42tail" the error and the integer get a blank between them, while the text after
    // the integer gets none.
    EXPECT_THAT(
        capture.levelsAndMessages(),
        testing::ElementsAre("INFO\tztCtrl_Update->Err:connection refused", "ERROR\t[a b c]",
                             "INFO\t100% sure %d", "ERROR\tfirst 42tail"));
}

TEST(Logger, LinesFromManyThreadsNeverInterleave) {
    test::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                LogInfo("thread", t, i, std::string(50, 'x'));
        });
    }
    // Joining first makes sure that all 8 × 200 = 1600 lines were logged before they are counted.
    for (auto& thread : threads)
        thread.join();
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1600u);
    // The fixed run of 50 x and the exact number of tabs make a line mixed with another one fail
    // the match.
    const std::regex format(R"(^[^\t\n]+\tINFO\t[^\t\n]+\tthread\d \d+x{50}\n$)");
    for (const auto& line : lines)
        ASSERT_TRUE(std::regex_match(line, format)) << line;
}

TEST(Logger, NothingIsLoggedBeforeTheLoggerExists) {
    SugarLogger* const previous = sugarLogger;
    sugarLogger = nullptr;
    LogInfo("dropped");  // must not crash
    sugarLogger = previous;
}

TEST(Logger, StartUpRemovesTheOldFileAndTheFirstLineCreatesTheNewOne) {
    static bool initialised = false;  // InitLogger builds the process's one logger
    // exchange() returns the old flag while setting it, so the first run goes on and a repeat in
    // the same process is skipped.
    if (std::exchange(initialised, true))
        GTEST_SKIP() << "InitLogger runs once per process";
    test::TempDir dir;
    // InitLogger() takes no path and writes to logs/log.log under the working directory, so the
    // test moves into its temporary folder first. Declared after dir, this is undone before dir
    // is.
    test::ScopedWorkingDirectory cwd(dir.path());
    std::filesystem::create_directories("logs");
    writeFile("logs/log.log", "old run\n");
    // A recent backup of an earlier run is left alone by the first line's housekeeping.
    fs::path backup = backupPathFor("logs/log.log", std::chrono::system_clock::now() - 1h);
    backup += ".gz";
    writeFile(backup, "kept backup");

    std::FILE* console = std::tmpfile();
    removePreviousLogFile("./logs/log.log", console);
    EXPECT_FALSE(std::filesystem::exists("logs/log.log"));
    EXPECT_EQ(readStream(console), "");
    std::fclose(console);

    SugarLogger* const previous = sugarLogger;
    InitLogger();
    LogInfo("second line");
    // Flushed so that the read below does not depend on what the logger still holds back.
    sugarLogger->flush();
    const std::string text = readFile("logs/log.log");
    sugarLogger = previous;

    // The match covers the whole file: InitLogger() logs its own line first, ours follows, and
    // nothing of "old run" is left.
    const std::regex format(
        R"(^[^\t]+\tINFO\tlog/log_setup\.cpp:\d+\tInitLogger\(\)\n[^\t]+\tINFO\tlog/logger_test\.cpp:\d+\tsecond line\n$)");
    EXPECT_TRUE(std::regex_match(text, format)) << text;
    EXPECT_EQ(readFile(backup), "kept backup");
}

TEST(Logger, RemovingThePreviousFileReportsAFailureOnTheConsole) {
    test::TempDir dir;
    const auto path = dir.path() / "logs" / "log.log";
    std::FILE* console = std::tmpfile();

    removePreviousLogFile(path, console);  // nothing there: nothing to say
    EXPECT_EQ(readStream(console), "");

    // A directory that cannot be removed stands where the file would be.
    std::filesystem::create_directories(path / "inside");
    removePreviousLogFile(path, console);
    EXPECT_TRUE(std::filesystem::exists(path));
    const std::string printed = readStream(console);
    // rfind() with position 0 can match only at the start, so this is a test for a prefix; the
    // system's own reason follows the path and is not pinned.
    EXPECT_EQ(printed.rfind("Error deleting file: " + path.string() + " ", 0), 0u) << printed;
    EXPECT_EQ(printed.back(), '\n');
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    std::fclose(console);
}

}  // namespace
}  // namespace vorna
