#pragma once
// Walking UTF-8 text one character at a time, the way the report counts characters: a byte
// that does not start a well-formed sequence (or a sequence cut off at the end) is one
// character of its own, U+FFFD, one byte long.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorna {

struct Utf8Char {
    char32_t codePoint;
    std::size_t length;  // bytes taken from the text, at least 1
};

inline constexpr char32_t replacementCharacter = 0xFFFD;

// The character that starts at offset pos (pos < text.size()).
Utf8Char decodeUtf8At(std::string_view text, std::size_t pos);

// The number of characters of the text, each invalid byte counted as one.
std::size_t codePointCount(std::string_view text);

// printf's "%-*s" and "%*s" with the width counted in characters instead of bytes: blanks
// after (before) the text up to width characters; a longer text is never cut.
std::string padEndToCodePoints(std::string_view text, std::size_t width);
std::string padStartToCodePoints(std::string_view text, std::size_t width);

}  // namespace vorna
