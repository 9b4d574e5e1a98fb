/*
 * Turns JSON documents and plain text into one compact notation. writtenForm walks a document
 * recursively through appendValue, and every string in it, member keys included, goes through
 * appendJsonString, which the record encoder also calls directly. The helpers append to a buffer
 * owned by their caller, so nested containers build no strings of their own.
 */
#include "core/json/written_form.h"

#include <cstdio>

#include "base/utf8.h"

namespace vorna {

namespace {

void appendUnicodeEscape(std::string& out, unsigned code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    out += escape;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        // Where char is signed, bytes from 0x80 up would be negative without this cast and pass
        // for ASCII below.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '<':
                case '>':
                case '&':
                    appendUnicodeEscape(out, c);
                    break;
                default:
                    if (c < 0x20) {
                        appendUnicodeEscape(out, c);
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        const Utf8Char ch = decodeUtf8At(text, i);
        if (isInvalidByte(ch)) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not valid UTF-8
            // Stepping a single byte resumes decoding at the very next one, so two invalid bytes
            // in a row give two replacements.
            ++i;
            continue;
        }
        const size_t length = ch.length;
        const std::string_view sequence = text.substr(i, length);
        if (sequence == "\xE2\x80\xA8") {
            out += "\\u2028";
        } else if (sequence == "\xE2\x80\xA9") {
            out += "\\u2029";
        } else {
            out += sequence;
        }
        i += length;
    }
    out += '"';
}

std::string jsonString(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

namespace {
// Each nesting level costs one more call, so stack use follows the document's depth; maxJsonDepth
// bounds it only for documents that the parser built.
void appendValue(std::string& out, const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::object: {
            // nlohmann's default object is a std::map: iteration is already in byte order.
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first)
                    out += ',';
                first = false;
                appendJsonString(out, key);
                out += ':';
                appendValue(out, member);
            }
            out += '}';
            break;
        }
        case Type::array: {
            out += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first)
                    out += ',';
                first = false;
                appendValue(out, element);
            }
            out += ']';
            break;
        }
        case Type::string:
            appendJsonString(out, value.get_ref<const std::string&>());
            break;
        default:
            // Strings are handled above, so dump() never applies its own escaping to text; a NaN
            // or infinite float comes out as null.
            out += value.dump();
            break;  // numbers, booleans, null
    }
}
}  // namespace

std::string writtenForm(const nlohmann::json& value) {
    std::string out;
    appendValue(out, value);
    return out;
}

}  // namespace vorna
