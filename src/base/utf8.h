#pragma once
// Walking UTF-8 text one character at a time. Only well-formed sequences count (no overlong
// forms, no surrogates, nothing above U+10FFFF); a byte that does not start one, or a sequence
// cut off at the end, is a character of its own: U+FFFD, one byte long. The JSON writer, the
// state-query parser and the report widths all read text this way.
#include <cstddef>
#include <string_view>

namespace vorna {

struct Utf8Char {
    char32_t codePoint;
    std::size_t length;  // bytes taken from the text, at least 1
};

inline constexpr char32_t replacementCharacter = 0xFFFD;

// True when the character was decoded from an invalid byte rather than from the text.
inline bool isInvalidByte(const Utf8Char& ch) {
    return ch.codePoint == replacementCharacter && ch.length == 1;
}

namespace utf8_detail {
inline bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

inline constexpr Utf8Char invalidByte{replacementCharacter, 1};
}  // namespace utf8_detail

inline Utf8Char decodeUtf8At(std::string_view text, std::size_t pos) {
    using utf8_detail::invalidByte;
    using utf8_detail::isContinuation;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(pos);
    if (lead < 0x80) {
        return {lead, 1};
    }

    // Well-formed sequences only: no overlong forms, no surrogates, nothing above U+10FFFF.
    std::size_t length = 0;
    char32_t value = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            secondLow = 0xA0;
        if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            secondLow = 0x90;
        if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return invalidByte;
    }

    if (text.size() - pos < length) {
        return invalidByte;
    }
    const unsigned char second = byteAt(pos + 1);
    if (second < secondLow || second > secondHigh) {
        return invalidByte;
    }
    value = (value << 6) | (second & 0x3F);
    for (std::size_t i = 2; i < length; ++i) {
        const unsigned char next = byteAt(pos + i);
        if (!isContinuation(next)) {
            return invalidByte;
        }
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

}  // namespace vorna
