#include "core/json/written_form.h"

#include <gtest/gtest.h>

namespace vorna {
namespace {

TEST(WrittenForm, EscapesStrings) {
    struct Case {
        const char* name;
        std::string input;
        std::string want;
    };
    const Case cases[] = {
        {"html characters", "a<b>&c", R"("a\u003cb\u003e\u0026c")"},
        {"line and paragraph separators", "x\u2028y\u2029", R"("x\u2028y\u2029")"},
        {"quotes, backslash, controls", "\"\\\n\r\t\x01", R"("\"\\\n\r\t\u0001")"},
        {"Han passes as UTF-8", "中文", "\"中文\""},
        {"invalid bytes become U+FFFD",
         std::string("a\xff"
                     "b\xc3"),
         "\"a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\""},
        {"overlong encoding is invalid", std::string("\xc0\xaf"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate half is invalid", std::string("\xed\xa0\x80"),
         "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonString(c.input), c.want) << c.name;
}

TEST(WrittenForm, SortsMembersAtEveryLevelAndStaysCompact) {
    const auto value = nlohmann::json::parse(R"({"b":{"z":1,"a":[true,null,"<"]},"a":"x","B":2})");
    EXPECT_EQ(writtenForm(value), R"({"B":2,"a":"x","b":{"a":[true,null,"\u003c"],"z":1}})");
    EXPECT_EQ(writtenForm(nlohmann::json()), "null");
    EXPECT_EQ(writtenForm(nlohmann::json::object()), "{}");
}

}  // namespace
}  // namespace vorna
