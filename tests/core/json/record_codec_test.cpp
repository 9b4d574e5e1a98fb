#include "core/json/record_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/console_json.h"

namespace vorna {
namespace {

struct Inner {
    uint64_t Count = 0;
    std::vector<std::string> Tags;
    bool operator==(const Inner&) const = default;
};

struct Outer {
    std::string Zeta;
    Inner Inner_;
    int32_t Alpha = 0;
    bool Flag = false;
    bool operator==(const Outer&) const = default;
};

}  // namespace

template <>
struct JsonRecord<Inner> {
    static constexpr auto fields =
        std::make_tuple(JsonField{"count", &Inner::Count}, JsonField{"tags", &Inner::Tags});
};

template <>
struct JsonRecord<Outer> {
    static constexpr auto fields =
        std::make_tuple(JsonField{"zeta", &Outer::Zeta}, JsonField{"inner", &Outer::Inner_},
                        JsonField{"alpha", &Outer::Alpha}, JsonField{"flag", &Outer::Flag});
};

namespace {

TEST(RecordCodec, EncodesFieldsInRecordOrderNotKeyOrder) {
    Outer value;
    value.Zeta = "z&";
    value.Inner_.Count = UINT64_MAX;
    value.Inner_.Tags = {"a", "<b>"};
    value.Alpha = -7;
    value.Flag = true;
    EXPECT_EQ(
        encodeJson(value),
        R"({"zeta":"z\u0026","inner":{"count":18446744073709551615,"tags":["a","\u003cb\u003e"]},)"
        R"("alpha":-7,"flag":true})");
    EXPECT_EQ(encodeJson(Outer{}),
              R"({"zeta":"","inner":{"count":0,"tags":[]},"alpha":0,"flag":false})");
}

TEST(RecordCodec, DecodingGoesOnPastAnErrorAndReportsTheFirst) {
    Outer value;
    const auto parsed = parseWholeJson(
        R"({"zeta":"kept","alpha":"bad","inner":{"count":-1,"tags":["x"]},"flag":true})");
    ASSERT_TRUE(parsed.has_value());
    const auto outcome = decodeJsonValue(*parsed, value);
    ASSERT_FALSE(outcome.has_value());
    // Fields are visited in record order: "inner.count" comes before "alpha".
    EXPECT_EQ(outcome.error().text, "json: \"inner.count\" is -1, out of range for uint64");
    EXPECT_EQ(outcome.error().kind, ErrorKind::BadAnswer);
    EXPECT_EQ(value.Zeta, "kept");
    EXPECT_EQ(value.Inner_.Tags, std::vector<std::string>{"x"});
    EXPECT_TRUE(value.Flag);
    EXPECT_EQ(value.Alpha, 0);
}

TEST(RecordCodec, NumbersMustBeWholeAndFit) {
    const struct {
        const char* json;
        bool ok;
        const char* error;
    } cases[] = {
        {R"({"alpha":-2147483648})", true, ""},
        {R"({"alpha":2147483648})", false, "json: \"alpha\" is 2147483648, out of range for int32"},
        {R"({"alpha":1.5})", false, "json: \"alpha\" is 1.5, want a whole number of type int32"},
        {R"({"alpha":2.0})", false, "json: \"alpha\" is 2.0, want a whole number of type int32"},
        {R"({"alpha":1e400})", false, "1e400"},
        {R"({"inner":{"count":18446744073709551616}})", false, "\"inner.count\""},
        {R"({"inner":{"tags":[true]}})", false, "json: \"inner.tags[0]\" is a boolean, want text"},
        {R"({"flag":{}})", false, "json: \"flag\" is an object, want a boolean"},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeFirstJsonValueAs<Outer>(c.json);
        EXPECT_EQ(decoded.has_value(), c.ok) << c.json;
        if (!decoded) {
            EXPECT_NE(decoded.error().text.find(c.error), std::string::npos)
                << c.json << " -> " << decoded.error().text;
        }
    }
}

TEST(JsonParse, FirstValueOrWholeText) {
    EXPECT_TRUE(parseFirstJsonValue("[1] [2").has_value());
    EXPECT_FALSE(parseWholeJson("[1] [2").has_value());
    EXPECT_TRUE(parseWholeJson(" \r\n\t[1] \n").has_value());
    EXPECT_EQ(parseFirstJsonValue(R"({"a":1,"a":2})")->at("a"), 2);

    const auto empty = parseWholeJson("");
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().text.rfind("json: ", 0), 0u);
    EXPECT_EQ(empty.error().text.find("[json.exception"), std::string::npos) << empty.error().text;
    EXPECT_EQ(empty.error().kind, ErrorKind::BadAnswer);

    const auto bom = parseWholeJson("\xEF\xBB\xBF{}");
    ASSERT_FALSE(bom.has_value());
    EXPECT_NE(bom.error().text.find("byte-order mark"), std::string::npos);

    std::string deep(maxJsonDepth, '[');
    deep += std::string(maxJsonDepth, ']');
    EXPECT_TRUE(parseWholeJson(deep).has_value());
    const auto tooDeep = parseWholeJson("[" + deep + "]");
    ASSERT_FALSE(tooDeep.has_value());
    EXPECT_NE(tooDeep.error().text.find("nesting"), std::string::npos);
}

TEST(JsonParse, ANulByteAnywhereIsNotJson) {
    using namespace std::string_literals;
    for (const std::string& text :
         {"{}\0"s, "[1]\0 trailing"s, "\0{}"s, "{\"a\":1\0}"s, "\"a\0b\""s, "1\0"s}) {
        SCOPED_TRACE(testing::PrintToString(text));
        const auto whole = parseWholeJson(text);
        ASSERT_FALSE(whole.has_value());
        EXPECT_NE(whole.error().text.find("NUL byte"), std::string::npos) << whole.error().text;
        EXPECT_FALSE(parseFirstJsonValue(text).has_value());
        // The pretty-printer's walk would otherwise run on past the NUL.
        EXPECT_FALSE(indentJson(text).has_value());
    }
}

}  // namespace
}  // namespace vorna
