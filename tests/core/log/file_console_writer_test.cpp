#include "core/log/file_console_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "log_test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

struct FileConsoleWriterTest : testing::Test {
    test::TempDir dir;
    std::FILE* console = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    std::shared_ptr<RollingFile> file;

    FileConsoleWriterTest() {
        RollingFileOptions options;
        options.path = dir.path() / "logs" / "log.log";
        file = std::make_shared<RollingFile>(options);
    }
    ~FileConsoleWriterTest() override {
        file->waitForHousekeeping();
        std::fclose(console);
        std::fclose(errors);
    }
};

const std::regex writeErrorLine(
    R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d) write error: [^\n]+\n$)");

TEST_F(FileConsoleWriterTest, EachLineGoesToTheFileAndThenTheConsole) {
    FileConsoleWriter writer(file, console, errors);
    writer.writeLine("a\n");
    writer.writeLine("b\n");
    writer.flush();
    EXPECT_EQ(readFile(dir.path() / "logs" / "log.log"), "a\nb\n");
    EXPECT_EQ(readStream(console), "a\nb\n");
    EXPECT_EQ(readStream(errors), "");
}

TEST_F(FileConsoleWriterTest, AFileFailureIsReportedAndTheLineStillReachesTheConsole) {
    writeFile(dir.path() / "logs", "a file where the directory belongs");
    FileConsoleWriter writer(file, console, errors);
    writer.writeLine("not in the file\n");
    EXPECT_EQ(readStream(console), "not in the file\n");
    const std::string reported = readStream(errors);
    EXPECT_TRUE(std::regex_match(reported, writeErrorLine)) << reported;

    fs::remove(dir.path() / "logs");
    writer.writeLine("kept\n");
    EXPECT_EQ(readFile(dir.path() / "logs" / "log.log"), "kept\n");
    EXPECT_EQ(readStream(console), "not in the file\nkept\n");
    EXPECT_EQ(readStream(errors), reported);
}

TEST_F(FileConsoleWriterTest, AConsoleFailureIsReportedAndTheFileStillGetsEveryLine) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    FileConsoleWriter writer(file, full, errors);
    writer.writeLine("one\n");
    writer.writeLine("two\n");
    std::fclose(full);
    EXPECT_EQ(readFile(dir.path() / "logs" / "log.log"), "one\ntwo\n");
    const std::string reported = readStream(errors);
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1);
    EXPECT_THAT(reported, testing::HasSubstr("write error: write to standard output: "));
}

TEST_F(FileConsoleWriterTest, ALastingFailureIsReportedOnceAMinuteAndAgainAtOnceAfterARecovery) {
    // The file refuses a line longer than its maximum size, which fails the same way each time.
    RollingFileOptions options;
    options.path = dir.path() / "logs" / "log.log";
    options.maxSize = 100;
    auto now = std::chrono::steady_clock::time_point{};
    FileConsoleWriter writer(std::make_shared<RollingFile>(options), console, errors,
                             [&now] { return now; });
    const std::string refused(200, 'x');
    const auto reports = [this] {
        const std::string reported = readStream(errors);
        return std::count(reported.begin(), reported.end(), '\n');
    };

    // Four failures a second for a minute and a half.
    for (int i = 0; i < 360; ++i) {
        writer.writeLine(refused);
        now += std::chrono::milliseconds(250);
    }
    EXPECT_EQ(reports(), 2);
    EXPECT_THAT(readStream(errors), testing::HasSubstr(" (239 more since the last report)\n"));

    writer.writeLine("kept\n");
    writer.writeLine(refused);
    EXPECT_EQ(reports(), 3);
    const std::string shown = readStream(console);
    EXPECT_EQ(shown.size(), 361 * refused.size() + 5);
    EXPECT_TRUE(shown.ends_with("kept\n" + refused));
}

}  // namespace
}  // namespace vorna
