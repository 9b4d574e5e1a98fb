#pragma once
// Decoding JSON text straight into records, without a document in between: simdjson's
// On-Demand parser walks the text once and each value lands in its record member.
//
// This is the fast path of the strict decoding in record_codec.h, and it only ever says "done"
// or "not sure": anything the strict decoder would have to judge (a syntax error, a member of
// the wrong kind, a number that is not whole or does not fit, nesting deeper than simdjson
// follows, a NUL or a byte-order mark) makes it give up, and the caller decodes the text the
// strict way, which then finds the same error, with the same text, as it always did. What it
// fills in on success is what the strict decoder would have filled in: later duplicate keys
// win, null and missing members keep their default, unknown members are checked for
// well-formed JSON and skipped.
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/reuse_pool.h"
#include "core/json/record_codec.h"

namespace vorna::direct_decode {

namespace od = simdjson::ondemand;

// Each returns false for "not sure": the strict decoder takes over.
inline bool read(od::value value, bool& out);
inline bool read(od::value value, std::string& out);
template <std::integral I>
requires(!std::same_as<I, bool>) bool read(od::value value, I& out);
template <class T>
bool read(od::value value, std::vector<T>& out);
template <NullAwareList L>
bool read(od::value value, L& out);
template <JsonRecordType R>
bool read(od::value value, R& out);

// A value nobody reads, checked as the strict parser would check it. The walk goes this deep
// at most (the records themselves nest four levels); deeper text goes to the strict decoder,
// which has its own limit, instead of running this thread out of stack.
inline constexpr int kMaxSkipDepth = 256;
inline bool skipChecked(od::value value, int depth = 0);

inline bool isNull(od::value& value, bool& null) {
    return !value.is_null().get(null);
}

// A member given as null keeps its value; the kind is tried first, as nearly every value has
// it, and only a value that is not of that kind is asked whether it is null.
inline bool nullInstead(od::value& value) {
    bool null = false;
    return isNull(value, null) && null;
}

inline bool read(od::value value, bool& out) {
    return !value.get_bool().get(out) || nullInstead(value);
}

inline bool read(od::value value, std::string& out) {
    std::string_view text;
    if (value.get_string().get(text))
        return nullInstead(value);
    out.assign(text);
    return true;
}

template <std::integral I>
requires(!std::same_as<I, bool>) bool read(od::value value, I& out) {
    // Read at the widest of its signedness, then narrowed only when it fits.
    std::conditional_t<std::is_signed_v<I>, int64_t, uint64_t> number = 0;
    if (value.get(number))
        return nullInstead(value);
    if (!std::in_range<I>(number))
        return false;
    out = static_cast<I>(number);
    return true;
}

template <class T>
bool readElements(od::array array, std::vector<T>& out) {
    out.clear();
    for (auto element : array) {
        od::value item;
        if (element.get(item))
            return false;
        if (!read(item, out.emplace_back()))
            return false;
    }
    return true;
}

template <class T>
bool read(od::value value, std::vector<T>& out) {
    bool null = false;
    if (!isNull(value, null))
        return false;
    if (null) {
        out.clear();
        return true;
    }
    od::array array;
    return !value.get_array().get(array) && readElements(array, out);
}

template <NullAwareList L>
bool read(od::value value, L& out) {
    bool null = false;
    if (!isNull(value, null))
        return false;
    if (null) {
        out.clear();
        out.isNull = true;
        return true;
    }
    out.isNull = false;
    od::array array;
    return !value.get_array().get(array) &&
           readElements(array, static_cast<std::vector<typename L::value_type>&>(out));
}

// The keys of a record's fields, in field order, measured at compile time.
template <JsonRecordType R>
inline constexpr auto fieldKeys = std::apply(
    [](const auto&... field) {
        return std::array<std::string_view, sizeof...(field)>{std::string_view(field.key)...};
    },
    JsonRecord<R>::fields);

// Reads field I of the record: a later duplicate starts again from the default, as the strict
// decoder sees only the last of them.
template <JsonRecordType R, size_t I>
bool readField(od::value value, R& out) {
    auto& member = out.*(std::get<I>(JsonRecord<R>::fields).member);
    member = std::remove_reference_t<decltype(member)>{};
    return read(value, member);
}

// One reader per field, in field order, so a key found at index i is read by one call.
template <JsonRecordType R>
const auto& fieldReaders() {
    static constexpr auto readers = []<size_t... I>(std::index_sequence<I...>) {
        return std::array<bool (*)(od::value, R&), sizeof...(I)>{&readField<R, I>...};
    }
    (std::make_index_sequence<std::tuple_size_v<decltype(JsonRecord<R>::fields)>>{});
    return readers;
}

// The index of key among the record's keys, or their count when it is none of them.
template <JsonRecordType R>
size_t fieldIndex(std::string_view key) {
    const auto& keys = fieldKeys<R>;
    // The length and the first letter tell most keys apart before the bytes are compared.
    const auto same = [&key](std::string_view candidate) {
        return candidate.size() == key.size() && !key.empty() && candidate[0] == key[0] &&
               std::memcmp(candidate.data(), key.data(), key.size()) == 0;
    };
    size_t which = 0;
    while (which < keys.size() && !same(keys[which]))
        ++which;
    return which;
}

// The same for a key as it stands in the text (raw: just after its opening quote), compared in
// place instead of copied into the parser's string buffer first. Only a key spelled without
// escapes is found; the caller unescapes the others. A key is a valid string ended by a quote
// (stage 1 found both), and no record key is longer than the padding after the text, so reading
// a key's length and one byte more stays within what simdjson may read.
template <JsonRecordType R>
size_t rawFieldIndex(const char* raw) {
    constexpr const auto& keys = fieldKeys<R>;
    static_assert(std::ranges::all_of(keys, [](std::string_view key) {
        return !key.empty() && key.size() < simdjson::SIMDJSON_PADDING &&
               key.find_first_of("\\\"") == std::string_view::npos;
    }));
    size_t which = 0;
    while (which < keys.size() && !(raw[0] == keys[which][0] &&
                                    std::memcmp(raw, keys[which].data(), keys[which].size()) == 0 &&
                                    raw[keys[which].size()] == '"')) {
        ++which;
    }
    return which;
}

// Reads the field into its member when the record has one; skips it, checked, when not.
template <JsonRecordType R>
bool readMember(od::field& field, R& out) {
    size_t which = rawFieldIndex<R>(field.key().raw());
    if (which == fieldKeys<R>.size()) {
        std::string_view key;
        if (field.unescaped_key().get(key))
            return false;
        which = fieldIndex<R>(key);
    }
    if (which == fieldKeys<R>.size())
        return skipChecked(field.value());
    return fieldReaders<R>()[which](field.value(), out);
}

template <JsonRecordType R>
bool readFields(od::object object, R& out) {
    for (auto entry : object) {
        od::field field;
        if (std::move(entry).get(field) || !readMember(field, out))
            return false;
    }
    return true;
}

template <JsonRecordType R>
bool read(od::value value, R& out) {
    bool null = false;
    if (!isNull(value, null))
        return false;
    if (null)
        return true;
    od::object object;
    return !value.get_object().get(object) && readFields(object, out);
}

// How many elements the last list of this kind held: the service answers alike from one
// second to the next, so the next list is made that large at once instead of grown.
template <class T>
size_t& lastListSize() {
    thread_local size_t size = 0;
    return size;
}

// The document's own value is read through the document: simdjson keeps the value calls for
// values inside it.
template <class T>
bool readRoot(od::document& document, std::vector<T>& out) {
    od::array array;
    if (document.get_array().get(array))
        return false;
    out.reserve(lastListSize<T>());
    if (!readElements(array, out))
        return false;
    lastListSize<T>() = out.size();
    return true;
}

template <JsonRecordType R>
bool readRoot(od::document& document, R& out) {
    od::object object;
    return !document.get_object().get(object) && readFields(object, out);
}

inline bool skipChecked(od::value value, int depth) {
    od::json_type type;
    if (depth >= kMaxSkipDepth || value.type().get(type))
        return false;
    switch (type) {
        case od::json_type::array: {
            od::array array;
            if (value.get_array().get(array))
                return false;
            for (auto element : array) {
                od::value item;
                if (element.get(item) || !skipChecked(item, depth + 1))
                    return false;
            }
            return true;
        }
        case od::json_type::object: {
            od::object object;
            if (value.get_object().get(object))
                return false;
            for (auto field : object) {
                std::string_view key;
                od::value member;
                if (field.unescaped_key().get(key) || field.value().get(member) ||
                    !skipChecked(member, depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        case od::json_type::number: {
            od::number number;
            return !value.get_number().get(number);
        }
        case od::json_type::string: {
            std::string_view text;
            return !value.get_string().get(text);
        }
        case od::json_type::boolean: {
            bool flag = false;
            return !value.get_bool().get(flag);
        }
        case od::json_type::null: {
            bool null = false;
            return isNull(value, null) && null;
        }
    }
    return false;
}

// A parser and a padded copy of the text, kept between answers: decoding allocates only the
// records themselves. The parser's index takes four bytes per byte of text at most; what a
// document larger than keptTextSize needed is let go of once it is decoded, so one huge answer
// does not stay in the program's memory for good.
struct Workspace {
    static constexpr size_t keptTextSize = 8 * 1024 * 1024;
    od::parser parser;
    std::vector<char> padded;

    // Lets go of what a large text made the parser and the copy allocate.
    void shrinkAfter(size_t textSize) {
        if (textSize <= keptTextSize)
            return;
        parser = od::parser{};
        std::vector<char>().swap(padded);
    }
};
ReusePool<Workspace>::Lease workspace();

// The decoding itself, with work's parser and copy. Apart from the borrowing of work, which
// inlined here made g++ inline less of the readers (peers decoded 6% slower).
template <class T>
bool decodeWith(Workspace& work, std::string_view text, T& out, size_t readableAfter) {
    struct Shrink {
        Workspace& work;
        size_t size;
        ~Shrink() { work.shrinkAfter(size); }
    } shrink{work, text.size()};
    const char* padded = text.data();
    size_t allocated = text.size() + readableAfter;
    if (readableAfter < simdjson::SIMDJSON_PADDING) {
        work.padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
        std::memcpy(work.padded.data(), text.data(), text.size());
        padded = work.padded.data();
        allocated = work.padded.size();
    }
    od::document document;
    if (work.parser.iterate(padded, text.size(), allocated).get(document))
        return false;
    od::json_type type;
    if (document.type().get(type))
        return false;
    if (type == od::json_type::null) {
        // A null document decodes like a null member: an empty list, a default record.
        bool null = false;
        if (document.is_null().get(null) || !null)
            return false;
        out = T{};
        return true;
    }
    return readRoot(document, out);
}

// Decodes the first JSON value of text into out; false when the strict decoder must decide.
// simdjson reads up to SIMDJSON_PADDING bytes past the text: when its buffer stays readable
// that far (readableAfter), the text is decoded where it lies, otherwise from a padded copy.
template <class T>
bool decodeFirstValue(std::string_view text, T& out, size_t readableAfter = 0) {
    // The strict parser refuses these before it starts; so does the fast path.
    if (text.starts_with("\xEF\xBB\xBF") || std::memchr(text.data(), 0, text.size()) != nullptr)
        return false;
    return decodeWith(*workspace(), text, out, readableAfter);
}

}  // namespace vorna::direct_decode
