#include "core/report/utf8_text.h"

namespace vorna {

namespace {
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

constexpr Utf8Char invalidByte{replacementCharacter, 1};
}  // namespace

Utf8Char decodeUtf8At(std::string_view text, std::size_t pos) {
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

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += decodeUtf8At(text, pos).length) {
        ++count;
    }
    return count;
}

std::string padEndToCodePoints(std::string_view text, std::size_t width) {
    std::string padded(text);
    const std::size_t count = codePointCount(text);
    if (count < width) {
        padded.append(width - count, ' ');
    }
    return padded;
}

std::string padStartToCodePoints(std::string_view text, std::size_t width) {
    const std::size_t count = codePointCount(text);
    std::string padded(count < width ? width - count : 0, ' ');
    padded.append(text);
    return padded;
}

}  // namespace vorna
