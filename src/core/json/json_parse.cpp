#include "core/json/json_parse.h"

#include <exception>
#include <string>

namespace vorna {

namespace {

using Json = nlohmann::json;
using DomParser = nlohmann::detail::json_sax_dom_parser<Json>;

// Builds the document through nlohmann's own DOM builder, refusing deep nesting and keeping
// the parser's complaint instead of throwing it.
class BoundedDomBuilder {
  public:
    explicit BoundedDomBuilder(Json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const std::string& text) {
        return dom_.number_float(value, text);
    }
    bool string(std::string& value) { return dom_.string(value); }
    bool binary(Json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t size) { return enter() && dom_.start_object(size); }
    bool key(std::string& value) { return dom_.key(value); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t size) { return enter() && dom_.start_array(size); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        message_ = ex.what();
        // "[json.exception.parse_error.101] parse error at ..." without the bracketed id.
        if (const auto close = message_.find("] ");
            !message_.empty() && message_[0] == '[' && close != std::string::npos) {
            message_.erase(0, close + 2);
        }
        return false;
    }

    const std::string& message() const { return message_; }

  private:
    bool enter() {
        if (++depth_ > maxJsonDepth) {
            message_ = "nesting deeper than " + std::to_string(maxJsonDepth) + " levels";
            return false;
        }
        return true;
    }

    DomParser dom_;
    size_t depth_ = 0;
    std::string message_;
};

Result<Json> parse(std::string_view text, bool whole) {
    // nlohmann skips a UTF-8 byte-order mark; JSON text does not start with one, so refuse it.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return fail("json: invalid character: the text begins with a byte-order mark",
                    ErrorKind::BadAnswer);
    }
    Json root;
    BoundedDomBuilder builder(root);
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &builder,
                             nlohmann::json::input_format_t::json, whole)) {
            return fail("json: " + (builder.message().empty() ? std::string("invalid JSON")
                                                              : builder.message()),
                        ErrorKind::BadAnswer);
        }
    } catch (const std::exception& ex) {
        return fail(std::string("json: ") + ex.what(), ErrorKind::BadAnswer);
    }
    return root;
}

}  // namespace

Result<nlohmann::json> parseFirstJsonValue(std::string_view text) {
    return parse(text, false);
}

Result<nlohmann::json> parseWholeJson(std::string_view text) {
    return parse(text, true);
}

const char* jsonKindName(const nlohmann::json& value) {
    switch (value.type()) {
        case Json::value_t::object:
            return "object";
        case Json::value_t::array:
            return "list";
        case Json::value_t::string:
            return "text";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::null:
            return "null";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "number";
        default:
            return "binary";
    }
}

}  // namespace vorna
