#include "core/report/utf8_text.h"

namespace vorna {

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
