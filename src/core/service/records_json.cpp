#include "core/service/records_json.h"

#include "core/json/record_codec.h"
#include "core/service/record_fields.h"

namespace vorna {

Result<std::vector<SZtNetwok>> decodeNetworkList(std::string_view json) {
    return decodeFirstJsonValueAs<std::vector<SZtNetwok>>(json);
}

Result<SZtNetwok> decodeNetwork(std::string_view json) {
    return decodeFirstJsonValueAs<SZtNetwok>(json);
}

Result<SZtStatus> decodeStatus(std::string_view json) {
    return decodeFirstJsonValueAs<SZtStatus>(json);
}

Result<std::vector<SZtPeer>> decodePeerList(std::string_view json) {
    return decodeFirstJsonValueAs<std::vector<SZtPeer>>(json);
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
