/*
 * Pins the exact text of a log line: local time with its zone offset, level, call site and
 * message, parted by tabs and closed by a newline. Tables of inputs and wanted strings go through
 * the time, caller and whole-line functions in turn. Tests that print a time install a zone first,
 * since the same fixedTime() reads differently in each zone.
 */
#include "core/log/line_encoder.h"

#include <gtest/gtest.h>
#include <time.h>

#include <optional>
#include <string>

#include "core/log/logger.h"
#include "log_test_support.h"
#include "support/scoped_env.h"

namespace vorna {
namespace {

// Sets TZ for one test and puts the previous zone back; the C library rereads it each time.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        env_.emplace().set("TZ", zone);
        ::tzset();
    }
    ~ScopedTimeZone() {
        // TZ has to be back before tzset() runs, because tzset() takes the value it finds at that
        // moment; the other way round, the test's zone would stay in force.
        env_.reset();
        ::tzset();
    }

  private:
    // Optional so that the destructor can end it early: a plain member would be destroyed after
    // the destructor's body, too late for tzset().
    std::optional<test::ScopedEnv> env_;
};

TEST(LineEncoder, LocalTimeCarriesTheOffsetAndZAtZero) {
    // A TZ string counts hours west of UTC, so its sign is the reverse of the printed one: CST-8
    // turns 05:03:55 into 13:03:55+08:00, and XXX+11 falls on the day before.
    const struct {
        const char* zone;
        const char* want;
    } cases[] = {
        {"UTC0", "2024-03-03T05:03:55Z"},          {"CST-8", "2024-03-03T13:03:55+08:00"},
        {"NST+3:30", "2024-03-03T01:33:55-03:30"}, {"IST-5:30", "2024-03-03T10:33:55+05:30"},
        {"XXX+11", "2024-03-02T18:03:55-11:00"},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(rfc3339Local(fixedTime()), c.want) << c.zone;
    }
}

TEST(LineEncoder, CallerIsTheLastTwoPathComponentsAndTheLine) {
    // Shorter paths come out whole, a leading slash included, and a backslash parts components
    // just as a slash does.
    const struct {
        const char* file;
        unsigned line;
        const char* want;
    } cases[] = {
        {"/work/main/src/core/service/local_api.cpp", 42, "service/local_api.cpp:42"},
        {"src/main.cpp", 7, "src/main.cpp:7"},
        {"main.cpp", 1, "main.cpp:1"},
        {"/main.cpp", 3, "/main.cpp:3"},
        {"a/b/c.cpp", 10, "b/c.cpp:10"},
        {"C:\\src\\app\\main.cpp", 5, "app\\main.cpp:5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callerField(c.file, c.line), c.want) << c.file;
}

TEST(LineEncoder, FieldsAreTabSeparatedAndTheMessageIsWrittenAsItIs) {
    ScopedTimeZone zone("CST-8");
    EXPECT_EQ(encodeLogLine(fixedTime(), LogLevel::Info, "app/main.cpp:12", "ztCtrl_Update()"),
              "2024-03-03T13:03:55+08:00\tINFO\tapp/main.cpp:12\tztCtrl_Update()\n");
    EXPECT_EQ(encodeLogLine(fixedTime(), LogLevel::Error, "x/y.cpp:1", "tab\ttext \"%s\" 中文"),
              "2024-03-03T13:03:55+08:00\tERROR\tx/y.cpp:1\ttab\ttext \"%s\" 中文\n");
    EXPECT_EQ(getEncoder()(fixedTime(), LogLevel::Error, "a.cpp:1", "m"),
              "2024-03-03T13:03:55+08:00\tERROR\ta.cpp:1\tm\n");
}

TEST(LineEncoder, AValueCannotForgeAnEntryOrHideWhatItSays) {
    ScopedTimeZone zone("UTC0");
    using namespace std::string_literals;
    const struct {
        const char* name;
        // A std::string, not a pointer, so that the case with a NUL keeps the bytes after it.
        std::string message;
        const char* want;
    } cases[] = {
        {"a line break continues after a tab",
         "joined net\n2024-03-03T05:03:55Z\tINFO\tapp/x.cpp:1\tforged",
         "joined net\n\t2024-03-03T05:03:55Z\tINFO\tapp/x.cpp:1\tforged"},
        {"CR LF is a line break too", "one\r\ntwo\n\nfour", "one\r\n\ttwo\n\t\n\tfour"},
        {"a lone CR would overwrite the line on a terminal", "shown\rhidden", "shown\\u000dhidden"},
        {"terminal escape sequences", "\x1b[2J\x1b]0;title\x07",
         "\\u001b[2J\\u001b]0;title\\u0007"},
        {"NUL, DEL and a C1 control", "a\0b\x7f\xc2\x9b"s, "a\\u0000b\\u007f\\u009b"},
        {"right-to-left override and isolate", "name\u202Etxt.exe\u2067x\u2069",
         "name\\u202etxt.exe\\u2067x\\u2069"},
        {"invalid UTF-8 stays as it is", "\xff\xfe ok", "\xff\xfe ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodeLogLine(fixedTime(), LogLevel::Info, "a/b.cpp:1", c.message),
                  std::string("2024-03-03T05:03:55Z\tINFO\ta/b.cpp:1\t") + c.want + "\n");
    }
}

}  // namespace
}  // namespace vorna
