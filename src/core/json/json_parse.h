#pragma once
// Parsing JSON text into a document, with errors as values.
#include <nlohmann/json.hpp>
#include <string_view>

#include "base/error.h"

namespace vorna {

// Nesting deeper than this is refused rather than risking the stack of whoever walks the
// document later.
inline constexpr size_t maxJsonDepth = 10000;

// A document of more values than this is refused as it is read: the document takes many times
// the room of its text (a list of a hundred million numbers would take gigabytes), while no
// file or answer the program reads comes near it (the peers of a service with 10,000 peers are
// some 350,000 values). The fast decoder reads such text without a document at all.
inline constexpr size_t maxJsonValues = 1'000'000;

// Text holding a NUL byte anywhere is not JSON and is refused by both.

// Parses the first JSON value of text; whatever follows it is ignored, as a stream reader
// that stops after one value would do. Later duplicate keys replace earlier ones.
Result<nlohmann::json> parseFirstJsonValue(std::string_view text);

// Parses text that must be exactly one JSON value, with only white space around it.
Result<nlohmann::json> parseWholeJson(std::string_view text);

// The JSON kind of a value as a reader would name it: "object", "list", "text", "number",
// "boolean" or "null".
const char* jsonKindName(const nlohmann::json& value);

}  // namespace vorna
