#include "core/service/records_json.h"

#include <exception>

#include "core/json/direct_decode.h"
#include "core/json/record_codec.h"
#include "core/service/record_fields.h"

namespace vorna {

namespace {

// The service's answers go straight into the records; only text the fast path is not sure
// about (in practice: text with an error in it) goes through the strict decoder, which
// decides and words the error.
template <class T>
Result<T> decodeAnswer(std::string_view json, size_t readableAfter) {
    try {
        T out{};
        if (direct_decode::decodeFirstValue(json, out, readableAfter))
            return out;
    } catch (const std::exception&) {
        // Out of memory on the way: the strict decoder reports it in its own words.
    }
    return decodeFirstJsonValueAs<T>(json);
}

}  // namespace

Result<std::vector<SZtNetwok>> decodeNetworkList(std::string_view json, size_t readableAfter) {
    return decodeAnswer<std::vector<SZtNetwok>>(json, readableAfter);
}

Result<SZtNetwok> decodeNetwork(std::string_view json, size_t readableAfter) {
    return decodeAnswer<SZtNetwok>(json, readableAfter);
}

Result<SZtStatus> decodeStatus(std::string_view json, size_t readableAfter) {
    return decodeAnswer<SZtStatus>(json, readableAfter);
}

Result<std::vector<SZtPeer>> decodePeerList(std::string_view json, size_t readableAfter) {
    return decodeAnswer<std::vector<SZtPeer>>(json, readableAfter);
}

Result<SZtConfig> decodeLocalConfig(std::string_view json) {
    return decodeWholeJsonAs<SZtConfig>(json);
}

std::string encodeNetwork(const SZtNetwok& network) {
    return encodeJson(network);
}

std::string encodeLocalConfig(const SZtConfig& config) {
    return encodeJson(config);
}

}  // namespace vorna
