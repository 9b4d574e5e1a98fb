#include "core/service/token_copy.h"

#include <system_error>

#include "base/text.h"
#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "core/service/file_replace.h"
#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;

std::optional<std::string> plausibleToken(std::string_view printed) {
    printed = trimmed(printed);
    if (printed.empty() || printed.size() > tokenLengthLimit)
        return std::nullopt;
    for (const char c : printed) {
        if (c < 0x21 || c > 0x7e)  // printable, not a blank
            return std::nullopt;
    }
    return std::string(printed);
}

Outcome writeTokenCopy(const fs::path& path, std::string_view token) {
    return replacePrivateFile(path, token);
}

Outcome installTokenCopy(std::string_view printed) {
    const auto token = plausibleToken(printed);
    if (!token)
        return fail("the printed token file does not hold a token");
    const auto copy = platform::userTokenCopyPath();
    if (!copy)
        return fail("this system keeps no user copy of the service token");
    if (auto written = writeTokenCopy(*copy, *token); !written)
        return written;
    ztCtrlInfo.setToken(*token);
    return {};
}

TokenFetch fetchTokenCopy() {
    platform::AdminTokenRead read =
        platform::readServiceTokenAsAdministrator(platform::serviceHomeDir());
    TokenFetch fetch;
    fetch.ending = read.ending;
    if (read.ending != platform::AdminTokenRead::Ending::Read) {
        fetch.error = Error(read.reason);
        return fetch;
    }
    if (auto installed = installTokenCopy(read.token); !installed)
        fetch.error = installed.error();
    return fetch;
}

Result<bool> reloadToken() {
    const std::string before = ztCtrlInfo.token();
    if (auto loaded = ztLoadAuth(platform::serviceHomeDir() / "authtoken.secret"); !loaded)
        return std::unexpected(loaded.error());
    return ztCtrlInfo.token() != before;
}

}  // namespace vorna
