#pragma once
// Widths in columns: a Han character counts 2, every other character and every byte that is
// not valid UTF-8 counts 1.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorna {

int64_t visualLen(std::string_view text);
// Pad with blanks on the right (left) to width columns; never cut.
std::string leftAlignString(std::string_view text, int width);
std::string rightAlignString(std::string_view text, int width);

}  // namespace vorna
