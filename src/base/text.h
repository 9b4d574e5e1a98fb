#pragma once
// Small text helpers shared by the program's parsers and messages.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vorna {

// An ASCII decimal digit, whatever the locale.
inline constexpr bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of an ASCII hexadecimal digit of either case; -1 for any other character.
inline constexpr int hexDigitValue(char c) {
    if (isDecimalDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// a and b are the same text when ASCII letters are taken without their case.
inline constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Blank characters as the C locale's isspace knows them.
inline constexpr std::string_view kBlankCharacters = " \t\r\n\v\f";

// Splits at every single blank (' '): neighbouring blanks give empty pieces, and a text
// without blanks is one piece.
inline std::vector<std::string> splitAtBlanks(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t blank; (blank = text.find(' ', start)) != std::string_view::npos;
         start = blank + 1) {
        pieces.emplace_back(text.substr(start, blank - start));
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

// Calls each(piece) for every piece of text between separators, in order: n separators give
// n + 1 pieces, empty ones included.
template <class Each>
void forEachPiece(std::string_view text, char separator, const Each& each) {
    for (;;) {
        const size_t end = text.find(separator);
        each(text.substr(0, end));
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

// text without the characters of blanks at either end.
inline std::string_view trimmed(std::string_view text, std::string_view blanks = kBlankCharacters) {
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// text with every control character (below 0x20, and 0x7f), and every character of also,
// written as "\xNN" ("\n", "\r" and "\t" for the usual three), so an outside text cannot break
// a line or a quoted field it is shown in.
inline std::string escapedControls(std::string_view text, std::string_view also = {}) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool escaped = byte < 0x20 || byte == 0x7f || also.find(c) != std::string_view::npos;
        if (escaped && (c == '\n' || c == '\r' || c == '\t')) {
            shown += '\\';
            shown += c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
        } else if (escaped) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            shown += code;
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace vorna
