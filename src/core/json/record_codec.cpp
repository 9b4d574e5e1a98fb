/*
 * Holds the non-template part of record decoding: the overloads for booleans and texts, and the
 * error texts that these and the header's templates share. A decoder that meets a wrong value
 * notes an Error and returns with out unchanged, so decoding goes on with the next member.
 */
#include "core/json/record_codec.h"

#include <cmath>
#include <vector>

namespace vorna::json_codec {

// The path links each step to its parent, so the walk collects the innermost step first and the
// second loop reverses it. A key gets a dot unless it opens the text, an index never does: routes,
// 2, metric gives routes[2].metric.
std::string renderPath(const JsonPath* path) {
    std::vector<const JsonPath*> steps;
    for (const JsonPath* step = path; step != nullptr; step = step->parent)
        steps.push_back(step);
    std::string text;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if ((*step)->key != nullptr) {
            if (!text.empty())
                text += '.';
            text += (*step)->key;
        } else {
            text += '[' + std::to_string((*step)->index) + ']';
        }
    }
    return text;
}

namespace {
std::string where(const JsonPath* path) {
    return path == nullptr ? std::string("the value") : "\"" + renderPath(path) + "\"";
}

std::string numberText(const Json& value) {
    // nlohmann dumps a non-finite double as null, which would misname the value in the message.
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        return "a huge number";
    return value.dump();
}
}  // namespace

Error kindMismatch(const JsonPath* path, const Json& value, std::string_view want) {
    std::string text = "json: " + where(path) + " is ";
    if (value.is_object()) {
        text += "an object";
    } else if (value.is_array() || value.is_boolean() || value.is_number()) {
        text += std::string("a ") + jsonKindName(value);
    } else {
        text += jsonKindName(value);
    }
    text += ", want ";
    text += want;
    return Error(text, ErrorKind::BadAnswer);
}

Error numberMismatch(const JsonPath* path, const Json& value, std::string_view want, bool whole) {
    std::string text = "json: " + where(path) + " is " + numberText(value);
    // For a uint8 member, 300 passes whole as true and reads "out of range for uint8"; 1.5 passes
    // false and reads "want a whole number of type uint8".
    text += whole ? ", out of range for " : ", want a whole number of type ";
    text += want;
    return Error(text, ErrorKind::BadAnswer);
}

void decodeValue(const Json& value, bool& out, const JsonPath* path, DecodeErrors& errors) {
    if (value.is_null())
        return;
    if (!value.is_boolean())
        return errors.note(kindMismatch(path, value, "a boolean"));
    out = value.get<bool>();
}

void decodeValue(const Json& value, std::string& out, const JsonPath* path, DecodeErrors& errors) {
    if (value.is_null())
        return;
    if (!value.is_string())
        return errors.note(kindMismatch(path, value, "text"));
    out = value.get_ref<const std::string&>();
}

}  // namespace vorna::json_codec
