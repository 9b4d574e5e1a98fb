#pragma once
// Counting and padding UTF-8 text by characters, each invalid byte one character (base/utf8.h).
#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace vorna {

// The number of characters of the text, each invalid byte counted as one.
std::size_t codePointCount(std::string_view text);

// printf's "%-*s" and "%*s" with the width counted in characters instead of bytes: blanks
// after (before) the text up to width characters; a longer text is never cut.
std::string padEndToCodePoints(std::string_view text, std::size_t width);
std::string padStartToCodePoints(std::string_view text, std::size_t width);

// The same, appended to out: the report is one string built line by line.
void appendPaddedEnd(std::string& out, std::string_view text, std::size_t width);
void appendPaddedStart(std::string& out, std::string_view text, std::size_t width);

}  // namespace vorna
