#include "core/service/token_copy.h"

#include <algorithm>
#include <system_error>

#include "base/text.h"
#include "core/directories.h"
#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "core/service/file_replace.h"
#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {
bool isTokenCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDecimalDigit(c) || c == '-' ||
           c == '_' || c == '.' || c == '~';
}
}  // namespace

Result<std::string> tokenIn(std::string_view text) {
    const std::string_view token = trimmed(text);
    if (token.empty())
        return fail("the file holds no token", ErrorKind::BadAnswer);
    if (token.size() > tokenLengthLimit) {
        return fail("the token is longer than " + std::to_string(tokenLengthLimit) + " characters",
                    ErrorKind::BadAnswer);
    }
    if (!std::all_of(token.begin(), token.end(), isTokenCharacter)) {
        return fail(
            "the token holds a character other than letters, digits, \"-\", \"_\", \".\" "
            "and \"~\"",
            ErrorKind::BadAnswer);
    }
    return std::string(token);
}

std::optional<std::string> plausibleToken(std::string_view printed) {
    auto token = tokenIn(printed);
    return token ? std::optional<std::string>(std::move(*token)) : std::nullopt;
}

Outcome writeTokenCopy(const fs::path& path, std::string_view token) {
    return replacePrivateFile(path, token);
}

Outcome installTokenCopy(std::string_view printed) {
    const auto token = tokenIn(printed);
    if (!token)
        return fail("the printed token file does not hold a token: " + token.error().text);
    const auto copy = platform::userTokenCopyPath();
    if (!copy)
        return std::unexpected(copy.error());
    // The program's own folder may not exist yet (Windows keeps the copy there).
    if (const fs::path folder = copy->parent_path(); !folder.empty()) {
        if (const std::error_code made = createDirectories(folder, fs::perms(0700)); made)
            return fail("mkdir " + folder.string() + ": " + made.message());
    }
    if (auto written = writeTokenCopy(*copy, *token); !written)
        return written;
    ztCtrlInfo.setToken(*token);
    return {};
}

TokenFetch fetchTokenCopy(std::stop_token stop) {
    TokenFetch fetch;
    // No password is asked for a copy that could not be written: without a place for it, this
    // way is not open here.
    if (const auto copy = platform::userTokenCopyPath(); !copy) {
        fetch.ending = platform::AdminTokenRead::Ending::Unavailable;
        fetch.error = copy.error();
        return fetch;
    }
    platform::AdminTokenRead read =
        platform::readServiceTokenAsAdministrator(platform::serviceHomeDir(), std::move(stop));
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
