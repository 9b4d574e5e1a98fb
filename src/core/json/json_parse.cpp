#include "core/json/json_parse.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace vorna {

namespace {

using Json = nlohmann::json;

// Builds the document from nlohmann's SAX events, refusing deep nesting and keeping the
// parser's complaint instead of throwing it.
class BoundedDomBuilder {
  public:
    explicit BoundedDomBuilder(Json& root) : root_(root) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(Json::number_integer_t value) { return put(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
    bool number_float(Json::number_float_t value, const std::string&) { return put(value); }
    bool string(std::string& value) { return put(std::move(value)); }
    bool binary(Json::binary_t& value) { return put(Json::binary(value)); }
    bool start_object(std::size_t) { return enter(Json::object()); }
    bool key(std::string& value) {
        // A later duplicate key replaces the earlier value.
        member_ = &(*open_.back())[value];
        return true;
    }
    bool end_object() { return leave(); }
    bool start_array(std::size_t) { return enter(Json::array()); }
    bool end_array() { return leave(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception& ex) {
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
    // Stores value where the document is at (the root, the next element of the open list or
    // the member of the key just read) and returns where it went.
    Json* place(Json value) {
        ++values_;
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *open_.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        *member_ = std::move(value);
        return member_;
    }
    bool tooMany() {
        if (values_ < maxJsonValues)
            return false;
        message_ = "more than " + std::to_string(maxJsonValues) + " values";
        return true;
    }
    bool put(Json value) {
        if (tooMany())
            return false;
        place(std::move(value));
        return true;
    }
    bool enter(Json container) {
        if (open_.size() + 1 > maxJsonDepth) {
            message_ = "nesting deeper than " + std::to_string(maxJsonDepth) + " levels";
            return false;
        }
        if (tooMany())
            return false;
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool leave() {
        open_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Json*> open_;  // the objects and lists not closed yet, innermost last
    Json* member_ = nullptr;
    size_t values_ = 0;
    std::string message_;
};

Result<Json> parse(std::string_view text, bool whole) {
    // nlohmann skips a UTF-8 byte-order mark; JSON text does not start with one, so refuse it.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return fail("json: invalid character: the text begins with a byte-order mark",
                    ErrorKind::BadAnswer);
    }
    // nlohmann takes a NUL byte for the end of the input and would accept whatever came
    // before it; JSON text never holds one, not even inside a string.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        return fail("json: invalid character: a NUL byte at offset " + std::to_string(nul),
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
