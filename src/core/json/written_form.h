#pragma once
// The written form of JSON that the program produces: compact, object members sorted by key in
// byte order at every level, "<", ">" and "&" as \u003c \u003e \u0026, U+2028 and U+2029
// escaped, every other character as UTF-8, and a byte that is not valid UTF-8 as U+FFFD.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vorna {

// Appends text as a quoted JSON string in the written form.
void appendJsonString(std::string& out, std::string_view text);

// The quoted JSON string alone.
std::string jsonString(std::string_view text);

// Any JSON value in the written form.
std::string writtenForm(const nlohmann::json& value);

}  // namespace vorna
