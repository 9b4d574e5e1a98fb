/*
 * Pads UTF-8 text to a width measured in characters. The append functions do the padding on the
 * caller's string, and the two that return a string call them on an empty one.
 */
#include "core/report/utf8_text.h"

namespace vorna {

std::size_t codePointCount(std::string_view text) {
    // Nearly every text of the report is plain ASCII: its bytes are counted without decoding.
    std::size_t pos = 0;
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80)
        ++pos;
    std::size_t count = pos;
    // Decoding starts at the first byte beyond ASCII: for "aé", 3 bytes, the count begins at 1 and
    // one step of 2 bytes makes it 2.
    for (; pos < text.size(); pos += decodeUtf8At(text, pos).length) {
        ++count;
    }
    return count;
}

std::string padEndToCodePoints(std::string_view text, std::size_t width) {
    std::string padded;
    appendPaddedEnd(padded, text, width);
    return padded;
}

std::string padStartToCodePoints(std::string_view text, std::size_t width) {
    std::string padded;
    appendPaddedStart(padded, text, width);
    return padded;
}

void appendPaddedEnd(std::string& out, std::string_view text, std::size_t width) {
    const std::size_t count = codePointCount(text);
    out.append(text);
    // Tested before subtracting, since the unsigned difference would wrap around for a longer
    // text.
    if (count < width)
        out.append(width - count, ' ');
}

void appendPaddedStart(std::string& out, std::string_view text, std::size_t width) {
    const std::size_t count = codePointCount(text);
    if (count < width)
        out.append(width - count, ' ');
    out.append(text);
}

}  // namespace vorna
