#pragma once
// Strict decoding of the service's answers and the written form of the records.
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
