// The state query's output turned into JSON and its state read back, on every system.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/service/service_commands.h"

namespace vorna {
namespace {

// Each line is cut at white space: the first field becomes the key, punctuation included, and the
// remaining fields are joined by single blanks. Thus "STATE : 4  RUNNING" gives the key "STATE"
// and the value ": 4 RUNNING". A line with fewer than two fields adds nothing.
TEST(ParseToJSON, PairsTheFirstFieldOfEachLineWithTheRest) {
    struct Case {
        const char* name;
        std::string text;
        std::string json;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xA0a"
    // would be read as one escape. Bytes decide the key order, so "B" (0x42) precedes "a" (0x61)
    // and the two-byte letter comes last. A lone 0x85 is invalid UTF-8 and becomes U+FFFD,
    // although the valid pair C2 85 separates fields. The cut-off pair E2 80 gives two replacement
    // characters, one for each byte.
    const Case cases[] = {
        {"the Windows query",
         "\r\nSERVICE_NAME: ZeroTierOneService \r\n"
         "        TYPE               : 10  WIN32_OWN_PROCESS  \r\n"
         "        STATE              : 4  RUNNING \r\n"
         "                                (STOPPABLE, NOT_PAUSABLE, ACCEPTS_SHUTDOWN)\r\n"
         "        WIN32_EXIT_CODE    : 0  (0x0)\r\n"
         "        SERVICE_EXIT_CODE  : 0  (0x0)\r\n"
         "        CHECKPOINT         : 0x0\r\n"
         "        WAIT_HINT          : 0x0\r\n",
         R"js({"(STOPPABLE,":"NOT_PAUSABLE, ACCEPTS_SHUTDOWN)","CHECKPOINT":": 0x0",)js"
         R"js("SERVICE_EXIT_CODE":": 0 (0x0)","SERVICE_NAME:":"ZeroTierOneService",)js"
         R"js("STATE":": 4 RUNNING","TYPE":": 10 WIN32_OWN_PROCESS","WAIT_HINT":": 0x0",)js"
         R"js("WIN32_EXIT_CODE":": 0 (0x0)"})js"},
        {"any runs of blanks", "STATE \t :\v\f 1\t\t  STOPPED  ", R"js({"STATE":": 1 STOPPED"})js"},
        {"nothing", "", "{}"},
        {"no line of two fields", "one\n\n   two   \n\r\n\t\n", "{}"},
        {"later key wins", "STATE : 1 STOPPED\nSTATE : 4 RUNNING\n",
         R"js({"STATE":": 4 RUNNING"})js"},
        {"sorted by bytes", "b 1\nB 2\n\xC3\xA9 3\na 4\nz 5\n",
         "{\"B\":\"2\",\"a\":\"4\",\"b\":\"1\",\"z\":\"5\",\"\xC3\xA9\":\"3\"}"},
        {"Unicode white space separates",
         "KEY\xC2\xA0"
         "a\xE3\x80\x80"
         "b\xE2\x80\xA8"
         "c\xC2\x85"
         "d\xE1\x9A\x80"
         "e\xE2\x80\x8A"
         "f\xE2\x80\xAF"
         "g\xE2\x81\x9F"
         "h\xE2\x80\xA9i",
         R"js({"KEY":"a b c d e f g h i"})js"},
        {"other characters do not",
         "K a\xE2\x80\x8B"
         "b\xEF\xBB\xBF"
         "c\xE2\x80\x8D"
         "d",
         "{\"K\":\"a\xE2\x80\x8B"
         "b\xEF\xBB\xBF"
         "c\xE2\x80\x8D"
         "d\"}"},
        {"escapes", "k<e>y a&b \"q\" \\ \x01",
         R"js({"k\u003ce\u003ey":"a\u0026b \"q\" \\ \u0001"})js"},
        {"invalid UTF-8 is U+FFFD and never white space", "K\xFF v\x85w \xC2 \xE2\x80",
         "{\"K\xEF\xBF\xBD\":\"v\xEF\xBF\xBDw \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\"}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseToJSON(c.text), c.json) << c.name;
}

// Every failure returns an empty text and prints one line, so the console is what tells the causes
// apart. A JSON null is treated as an object without members, while an array is a parsing error.
TEST(GetStateFromJSON, ReadsTheKeyOrPrintsWhyNot) {
    struct Case {
        const char* name;
        std::string json;
        std::string key;
        std::string value;
        std::string console;  // "*" at the end: a prefix of the line
    };
    const Case cases[] = {
        {"present", R"js({"STATE":": 4 RUNNING","TYPE":": 10 X"})js", "STATE", ": 4 RUNNING", ""},
        {"another key", R"js({"STATE":": 4 RUNNING","TYPE":": 10 X"})js", "TYPE", ": 10 X", ""},
        {"escaped text decodes", R"js({"STATE":"\u003c\u0026"})js", "STATE", "<&", ""},
        {"missing", "{}", "STATE", "", "STATE field not found in JSON\n"},
        {"null has no members", "null", "STATE", "", "STATE field not found in JSON\n"},
        {"not JSON", "STATE : 4", "STATE", "", "Error parsing JSON: *"},
        {"empty", "", "STATE", "", "Error parsing JSON: *"},
        {"not an object", R"js([":", "4"])js", "STATE", "", "Error parsing JSON: *"},
        {"a member that is not a text", R"js({"STATE":4})js", "STATE", "",
         "Error parsing JSON: member \"STATE\" is not a text\n"},
        {"trailing bytes", R"js({"STATE":"x"} y)js", "STATE", "", "Error parsing JSON: *"},
        {"a byte-order mark is not JSON", "\xEF\xBB\xBF{\"STATE\":\"x\"}", "STATE", "",
         "Error parsing JSON: *"},
    };
    for (const auto& c : cases) {
        std::ostringstream console;
        EXPECT_EQ(getStateFromJSON(c.json, c.key, console), c.value) << c.name;
        const std::string printed = console.str();
        // A star marks cases where only the start of the line is pinned, so the wording of the
        // error after it may vary. The star itself is dropped before comparing.
        if (!c.console.empty() && c.console.back() == '*') {
            const std::string prefix = c.console.substr(0, c.console.size() - 1);
            EXPECT_EQ(printed.substr(0, prefix.size()), prefix) << c.name;
            // One line, with an error text after the prefix.
            EXPECT_GT(printed.size(), prefix.size() + 1) << c.name;
            // The first newline must also be the last byte, which rules out a second line and a
            // missing line end.
            EXPECT_EQ(printed.find('\n'), printed.size() - 1) << c.name;
        } else {
            EXPECT_EQ(printed, c.console) << c.name;
        }
    }
}

TEST(GetStateFromJSON, PrintsOnStandardOutputByDefault) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(getStateFromJSON("{}", "STATE"), "");
    // Reading the captured text also ends the capture, so standard output works normally for the
    // tests that follow.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "STATE field not found in JSON\n");
}

}  // namespace
}  // namespace vorna
