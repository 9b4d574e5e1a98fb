#pragma once
// Replacing the program's own executable with a newer, signed build from the update server.
//
// With E the executable path: the update is written to E.tmp, its signature (fetched from the
// update address + ".sig") is checked, a leftover E.bk is deleted, E becomes E.bk and E.tmp
// becomes E. The running process goes on from E.bk until appRestart starts the new E.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorna {

// An answer is an update only with status 200 and a declared length of at least this many
// bytes.
inline constexpr uint64_t updateThresholdBytes = 1024;

struct UpdateCheckResult {
    std::string path;  // the executable path when updated, otherwise empty
    bool updated = false;
    // Why the check failed (the server unreachable, a download cut short, a rejected
    // signature, a file that could not be moved); none when it succeeded or the server has
    // nothing newer.
    std::optional<Error> failure;
};

struct UpdateCheckSetup {
    std::function<Result<std::filesystem::path>()> executablePath;
    std::function<Outcome(const std::filesystem::path& from, const std::filesystem::path& to)>
        replaceFile;
    std::string startName;      // the first command-line argument
    std::string updateAddress;  // the update; its signature is at updateAddress + ".sig"
    std::string publicKeyHex;   // Ed25519, 64 hexadecimal digits; empty rejects every update
    std::ostream* console = nullptr;
    // Ends the downloads early (the program is quitting); nothing is swapped then.
    std::stop_token stop{};
};

// The program's own check: the running executable, the update address for appVersion under
// updateBaseURL(), the signing key fixed at build time, standard output. startName is the
// first command-line argument. A build whose layout has self-update off never asks the server
// and reports no update.
UpdateCheckResult checkUpdateApp(std::string_view startName, std::stop_token stop = {});

// The same check with everything it depends on given.
UpdateCheckResult checkUpdateAppWith(const UpdateCheckSetup& setup);

}  // namespace vorna
