#pragma once
// Strict decoding of the service's answers and the written form of the records.
//
// The program's four JSON paths, each for its own texts:
//  - direct decoding (core/json/direct_decode.h, simdjson On-Demand): the service's three
//    answers of every refresh cycle (networks, status, peers), straight into the records, as
//    the text lies in the HTTP client's buffer. Kept beside the strict decoder for a measured
//    reason (docs/performance.md, "Decoding without a DOM"): the 10,000-peer answer in
//    4.6-5.5 ms against 42-62 ms for nlohmann's DOM, decode and report well under the 10 ms
//    a cycle may spend;
//  - strict decoding (core/json/record_codec.h over nlohmann's DOM, json_parse.h): every
//    other JSON the program reads (local.conf, the saved-networks file, the settings, the
//    state query's printed form), and an answer the direct path is not sure about (in
//    practice one with an error in it), so every error is judged and worded in one place;
//  - the written form (core/json/written_form.h): the JSON the program writes (the
//    saved-networks file, the state query's JSON, the records in log lines), compact and with
//    sorted keys; only the settings file is nlohmann's indented dump, for a person to read;
//  - console JSON (core/json/console_json.h): a written record re-indented, text to text, for
//    the console print at start-up.
// Only the service's answers go through two of them, as said above.
//
// Decoding reads the first JSON value of the text (anything after it is ignored). Unknown
// members are ignored; missing or null members stay zero; a member of the wrong type, or a
// number that is not whole or does not fit its member, fails the whole decode. With duplicate
// keys the later one wins. The error of a failed decode names the member, as "[0].mtu".
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/service/records.h"

namespace vorna {

//
// readableAfter: how many bytes past the end of json its buffer may be read (an answer of the
// local client has spare bytes, http::Response); with enough of them the text is decoded where
// it lies instead of being copied first.
Result<std::vector<SZtNetwok>> decodeNetworkList(std::string_view json,
                                                 size_t readableAfter = 0);  // null: empty list
Result<SZtNetwok> decodeNetwork(std::string_view json, size_t readableAfter = 0);
Result<SZtStatus> decodeStatus(std::string_view json, size_t readableAfter = 0);
Result<std::vector<SZtPeer>> decodePeerList(std::string_view json,
                                            size_t readableAfter = 0);  // null: empty list
// local.conf is a file, not an answer: the whole text must be one JSON value.
Result<SZtConfig> decodeLocalConfig(std::string_view json);

// Compact JSON of the record, members in record order under their JSON keys, texts escaped as
// in the saved-networks file, lists written as null or [] as they were given. For SZtNetwok the
// record order is also the byte order of the keys; for SZtConfig it is not.
std::string encodeNetwork(const SZtNetwok& network);
std::string encodeLocalConfig(const SZtConfig& config);

}  // namespace vorna
