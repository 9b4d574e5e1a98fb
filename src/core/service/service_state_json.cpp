// The state query's printed output as a JSON object of texts, and the state read back from it.
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "core/json/json_parse.h"
#include "core/json/written_form.h"
#include "core/service/service_commands.h"

namespace vorna {

namespace {

// Length of the white-space character at text[i], or 0 when there is none there. White space
// is the Unicode White_Space set; a byte that is not valid UTF-8 never is.
size_t whiteSpaceLength(std::string_view text, size_t i) {
    const Utf8Char ch = decodeUtf8At(text, i);
    const char32_t code = ch.codePoint;
    const bool space = code == ' ' || (code >= '\t' && code <= '\r') || code == 0x85 ||
                       code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) ||
                       code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F ||
                       code == 0x3000;
    return space ? ch.length : 0;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> found;
    size_t start = std::string_view::npos;
    for (size_t i = 0; i < line.size();) {
        const size_t space = whiteSpaceLength(line, i);
        if (space > 0) {
            if (start != std::string_view::npos)
                found.push_back(line.substr(start, i - start));
            start = std::string_view::npos;
            i += space;
        } else {
            if (start == std::string_view::npos)
                start = i;
            ++i;
        }
    }
    if (start != std::string_view::npos)
        found.push_back(line.substr(start));
    return found;
}

// The members of an object of texts; null decodes as an object without members.
Result<std::map<std::string, std::string>> decodeTextObject(std::string_view json) {
    const auto value = parseWholeJson(json);
    if (!value)
        return std::unexpected(value.error());
    std::map<std::string, std::string> members;
    if (value->is_null())
        return members;
    if (!value->is_object())
        return fail("the JSON value is not an object", ErrorKind::BadAnswer);
    for (const auto& [key, member] : value->items()) {
        if (!member.is_string())
            return fail("member \"" + key + "\" is not a text", ErrorKind::BadAnswer);
        members[key] = member.get<std::string>();
    }
    return members;
}

}  // namespace

std::string parseToJSON(std::string_view text) {
    // The written form sorts the members by key in byte order and escapes as the saved-networks
    // file does; a byte that is not valid UTF-8 becomes U+FFFD there.
    nlohmann::json pairs = nlohmann::json::object();
    forEachPiece(text, '\n', [&pairs](std::string_view line) {
        const auto words = fields(line);
        if (words.size() < 2)
            return;
        std::string value(words[1]);
        for (size_t k = 2; k < words.size(); ++k) {
            value += ' ';
            value += words[k];
        }
        pairs[std::string(words[0])] = std::move(value);  // a later line wins
    });
    return writtenForm(pairs);
}

std::string getStateFromJSON(std::string_view json, std::string_view key, std::ostream& console) {
    const auto members = decodeTextObject(json);
    if (!members) {
        console << "Error parsing JSON: " << members.error().text << '\n';
        return {};
    }
    const auto found = members->find(std::string(key));
    if (found == members->end()) {
        console << "STATE field not found in JSON\n";
        return {};
    }
    return found->second;
}

std::string getStateFromJSON(std::string_view json, std::string_view key) {
    return getStateFromJSON(json, key, std::cout);
}

}  // namespace vorna
