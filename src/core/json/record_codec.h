#pragma once
// Typed decoding and compact encoding of records described by a table of JSON fields.
//
// A record type opts in by specialising JsonRecord with its fields in record order:
//
//   template <> struct JsonRecord<NetworkRoute> {
//       static constexpr auto fields = std::make_tuple(
//           JsonField{"flags", &NetworkRoute::Flags}, JsonField{"metric", &NetworkRoute::Metric});
//   };
//
// Decoding is strict about types and lenient about presence: unknown members are ignored,
// missing or null members keep their value, and a member of the wrong kind or a number that is
// not whole or does not fit its member is an error that names the member. Decoding goes on past
// an error so that everything that could be read is filled in; the first error is returned.
// Encoding writes the record's fields in record order, compact, texts in the written form.
#include <concepts>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/error.h"
#include "core/json/json_parse.h"
#include "core/json/written_form.h"

namespace vorna {

template <class R, class M>
struct JsonField {
    const char* key;
    M R::*member;
};

template <class R>
struct JsonRecord;

template <class T>
concept JsonRecordType = requires {
    JsonRecord<T>::fields;
};

// A list that remembers whether it was given at all (null versus []).
template <class L>
concept NullAwareList = requires(L& list) {
    typename L::value_type;
    { list.isNull } -> std::convertible_to<bool>;
}
&&std::derived_from<L, std::vector<typename L::value_type>>;

namespace json_codec {

using Json = nlohmann::json;

// Where a value sits in the document; turned into text only when an error names it.
struct JsonPath {
    const JsonPath* parent = nullptr;
    const char* key = nullptr;  // member key; null for a list element
    size_t index = 0;
};

// Keeps the first error of a decode.
struct DecodeErrors {
    std::optional<Error> first;
    void note(Error error) {
        if (!first)
            first = std::move(error);
    }
};

std::string renderPath(const JsonPath* path);
Error kindMismatch(const JsonPath* path, const Json& value, std::string_view want);
Error numberMismatch(const JsonPath* path, const Json& value, std::string_view want, bool whole);

template <std::integral I>
std::string integerName() {
    return std::string(std::is_signed_v<I> ? "int" : "uint") + std::to_string(sizeof(I) * 8);
}

void decodeValue(const Json& value, bool& out, const JsonPath* path, DecodeErrors& errors);
void decodeValue(const Json& value, std::string& out, const JsonPath* path, DecodeErrors& errors);
template <std::integral I>
requires(!std::same_as<I, bool>) void decodeValue(const Json& value, I& out, const JsonPath* path,
                                                  DecodeErrors& errors);
template <class T>
void decodeValue(const Json& value, std::vector<T>& out, const JsonPath* path,
                 DecodeErrors& errors);
template <NullAwareList L>
void decodeValue(const Json& value, L& out, const JsonPath* path, DecodeErrors& errors);
template <JsonRecordType R>
void decodeValue(const Json& value, R& out, const JsonPath* path, DecodeErrors& errors);

template <std::integral I>
requires(!std::same_as<I, bool>) void decodeValue(const Json& value, I& out, const JsonPath* path,
                                                  DecodeErrors& errors) {
    if (value.is_null())
        return;
    if (!value.is_number())
        return errors.note(kindMismatch(path, value, integerName<I>()));
    if (value.is_number_float()) {
        return errors.note(numberMismatch(path, value, integerName<I>(), false));
    }
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (!std::in_range<I>(number)) {
            return errors.note(numberMismatch(path, value, integerName<I>(), true));
        }
        out = static_cast<I>(number);
        return;
    }
    const auto number = value.get<int64_t>();
    if (!std::in_range<I>(number)) {
        return errors.note(numberMismatch(path, value, integerName<I>(), true));
    }
    out = static_cast<I>(number);
}

template <class T>
void decodeValue(const Json& value, std::vector<T>& out, const JsonPath* path,
                 DecodeErrors& errors) {
    if (value.is_null()) {
        out.clear();
        return;
    }
    if (!value.is_array())
        return errors.note(kindMismatch(path, value, "a list"));
    out.clear();
    out.resize(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const JsonPath element{path, nullptr, i};
        decodeValue(value[i], out[i], &element, errors);
    }
}

template <NullAwareList L>
void decodeValue(const Json& value, L& out, const JsonPath* path, DecodeErrors& errors) {
    if (value.is_null()) {
        out.clear();
        out.isNull = true;
        return;
    }
    if (!value.is_array())
        return errors.note(kindMismatch(path, value, "a list"));
    out.isNull = false;
    decodeValue(value, static_cast<std::vector<typename L::value_type>&>(out), path, errors);
}

template <JsonRecordType R>
void decodeValue(const Json& value, R& out, const JsonPath* path, DecodeErrors& errors) {
    if (value.is_null())
        return;
    if (!value.is_object())
        return errors.note(kindMismatch(path, value, "an object"));
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    const auto found = value.find(field.key);
                    if (found == value.end())
                        return;
                    const JsonPath member{path, field.key, 0};
                    decodeValue(*found, out.*(field.member), &member, errors);
                }(),
                ...);
        },
        JsonRecord<R>::fields);
}

inline void encodeValue(std::string& out, bool value) {
    out += value ? "true" : "false";
}
inline void encodeValue(std::string& out, const std::string& value) {
    appendJsonString(out, value);
}
template <std::integral I>
requires(!std::same_as<I, bool>) void encodeValue(std::string& out, I value) {
    out += std::to_string(value);
}
template <class T>
void encodeValue(std::string& out, const std::vector<T>& list);
template <NullAwareList L>
void encodeValue(std::string& out, const L& list);
template <JsonRecordType R>
void encodeValue(std::string& out, const R& record);

template <class T>
void encodeValue(std::string& out, const std::vector<T>& list) {
    out += '[';
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += ',';
        encodeValue(out, list[i]);
    }
    out += ']';
}

template <NullAwareList L>
void encodeValue(std::string& out, const L& list) {
    // A list that the answer left out or gave as null is written as null; anything the
    // program put into it is written as it is.
    if (list.isNull && list.empty()) {
        out += "null";
        return;
    }
    encodeValue(out, static_cast<const std::vector<typename L::value_type>&>(list));
}

template <JsonRecordType R>
void encodeValue(std::string& out, const R& record) {
    out += '{';
    bool first = true;
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    if (!first)
                        out += ',';
                    first = false;
                    appendJsonString(out, field.key);
                    out += ':';
                    encodeValue(out, record.*(field.member));
                }(),
                ...);
        },
        JsonRecord<R>::fields);
    out += '}';
}

}  // namespace json_codec

// Decodes a parsed document into out; on error out holds whatever did decode.
template <class T>
Outcome decodeJsonValue(const nlohmann::json& value, T& out) {
    json_codec::DecodeErrors errors;
    json_codec::decodeValue(value, out, nullptr, errors);
    if (errors.first)
        return std::unexpected(*errors.first);
    return {};
}

namespace json_codec {
// A parsed document (or the parser's error) decoded into a fresh T.
template <class T>
Result<T> decodeParsedAs(const Result<nlohmann::json>& parsed) {
    if (!parsed)
        return std::unexpected(parsed.error());
    T out{};
    if (auto decoded = decodeJsonValue(*parsed, out); !decoded) {
        return std::unexpected(decoded.error());
    }
    return out;
}
}  // namespace json_codec

// Decodes the first JSON value of text (anything after it is ignored) into a fresh T.
template <class T>
Result<T> decodeFirstJsonValueAs(std::string_view text) {
    return json_codec::decodeParsedAs<T>(parseFirstJsonValue(text));
}

// Decodes text that must be exactly one JSON value into a fresh T.
template <class T>
Result<T> decodeWholeJsonAs(std::string_view text) {
    return json_codec::decodeParsedAs<T>(parseWholeJson(text));
}

// Compact JSON of a value: records in field order, texts in the written form.
template <class T>
std::string encodeJson(const T& value) {
    std::string out;
    json_codec::encodeValue(out, value);
    return out;
}

}  // namespace vorna
