// The document builder's bounds: how deep and how many values a document may hold.
#include "core/json/json_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace vorna {
namespace {

// A list of count numbers: count + 1 values.
std::string listOfNumbers(size_t count) {
    std::string text = "[";
    for (size_t i = 0; i < count; ++i)
        text += i == 0 ? "7" : ",7";
    return text + "]";
}

TEST(JsonParse, ADocumentOfMoreValuesThanTheBoundIsRefused) {
    const auto largest = parseFirstJsonValue(listOfNumbers(maxJsonValues - 1));
    ASSERT_TRUE(largest) << largest.error().text;
    EXPECT_EQ(largest->size(), maxJsonValues - 1);

    for (const std::string& text :
         {listOfNumbers(maxJsonValues), "{\"a\":" + listOfNumbers(maxJsonValues) + "}",
          "[" + listOfNumbers(maxJsonValues / 2) + "," + listOfNumbers(maxJsonValues / 2) + "]"}) {
        const auto refused = parseWholeJson(text);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text, "json: more than 1000000 values");
        EXPECT_EQ(refused.error().kind, ErrorKind::BadAnswer);
    }
}

}  // namespace
}  // namespace vorna
