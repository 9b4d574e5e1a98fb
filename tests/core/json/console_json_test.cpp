#include "core/json/console_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

struct Policy {
    std::string Name;
    int64_t Interval = 0;
};

struct Settings {
    std::string Zone;
    Policy Inner;
    bool Enabled = false;
};

}  // namespace

template <>
struct JsonRecord<Policy> {
    static constexpr auto fields =
        std::make_tuple(JsonField{"name", &Policy::Name}, JsonField{"interval", &Policy::Interval});
};

template <>
struct JsonRecord<Settings> {
    static constexpr auto fields =
        std::make_tuple(JsonField{"zone", &Settings::Zone}, JsonField{"inner", &Settings::Inner},
                        JsonField{"enabled", &Settings::Enabled});
};

namespace {

TEST(ConsoleJson, IndentsWithTabsAndKeepsEmptyContainersAndTextsAsTheyAre) {
    const struct {
        const char* in;
        const char* want;
    } cases[] = {
        {R"({"a":1,"b":[true,null],"c":{},"d":[],"e":{"f":"x, y: {z} [\"q\"]"}})",
         "{\n\t\"a\": 1,\n\t\"b\": [\n\t\ttrue,\n\t\tnull\n\t],\n\t\"c\": {},\n\t\"d\": [],\n"
         "\t\"e\": {\n\t\t\"f\": \"x, y: {z} [\\\"q\\\"]\"\n\t}\n}"},
        {"  [ 1.50 , \"\\u003c\" ,{ } ] \n", "[\n\t1.50,\n\t\"\\u003c\",\n\t{}\n] \n"},
        {"{}", "{}"},
        {"\"text\"", "\"text\""},
        {"-12e3", "-12e3"},
        {R"([[[]]])", "[\n\t[\n\t\t[]\n\t]\n]"},
    };
    for (const auto& c : cases) {
        const auto indented = indentJson(c.in);
        ASSERT_TRUE(indented.has_value()) << c.in;
        EXPECT_EQ(*indented, c.want) << c.in;
    }
    for (const char* bad : {"", "{", "{} x", "{'a':1}", "\xEF\xBB\xBF{}", "[1,]"}) {
        EXPECT_FALSE(indentJson(bad).has_value()) << bad;
    }
}

TEST(ConsoleJson, PrintsARecordIndentedInRecordOrderWithNoLineFeedAfterIt) {
    Settings settings;
    settings.Zone = "a<b";
    settings.Inner.Interval = 500;
    std::FILE* out = std::tmpfile();
    struct2jsonStr(settings, true, out);
    EXPECT_EQ(test::readStream(out),
              "{\n\t\"zone\": \"a\\u003cb\",\n\t\"inner\": {\n\t\t\"name\": \"\",\n"
              "\t\t\"interval\": 500\n\t},\n\t\"enabled\": false\n}");
    std::fclose(out);
}

TEST(ConsoleJson, LogsARecordAsOneInfoLineWhenTheFlagIsFalse) {
    test::LogCapture capture;
    std::FILE* out = std::tmpfile();
    struct2jsonStr(Settings{}, false, out);
    EXPECT_EQ(test::readStream(out), "");
    std::fclose(out);
    EXPECT_THAT(
        capture.levelsAndMessages(),
        testing::ElementsAre(
            R"(INFO	json:{"zone":"","inner":{"name":"","interval":0},"enabled":false})"));
}

TEST(ConsoleJsonDeathTest, TextThatIsNotJsonEndsTheProcessWithATimeStampedLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(jsonPrintFmt("{\"a\":", stdout), testing::ExitedWithCode(1),
                R"(^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} json: .+
$)");
}

}  // namespace
}  // namespace vorna
