#pragma once
// The user's copy of the service token: checking what the administrator's print gave, writing
// it where the user's tools look for it, and loading it into the context.
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/platform.h"

namespace vorna {

inline constexpr size_t tokenLengthLimit = 1024;

// The token in the text of a token file, by the one rule for every token the program takes
// (the service's file, the user's copy, the administrator's print): blanks and line ends around
// it are dropped; what remains must be 1 to tokenLengthLimit characters that mean nothing in a
// URL's query (letters, digits, "-", "_", "." and "~"), since it travels in one. Otherwise why
// not, without the text itself (an error message, a binary file, two words, "a&b").
Result<std::string> tokenIn(std::string_view text);

// tokenIn without the reason.
std::optional<std::string> plausibleToken(std::string_view printed);

// Writes token to path, readable and writable by the user alone, through a new file beside
// it and a rename: a reader never sees it half-written, and a file or link already at path is
// replaced, never written through. Nothing is left behind on failure.
Outcome writeTokenCopy(const std::filesystem::path& path, std::string_view token);

// After the administrator's print of the service's token file: checks it, writes the user's
// copy and makes it the context's token. The error never holds the printed text.
Outcome installTokenCopy(std::string_view printed);

// How a request for the administrator's print of the token ended, and the copy made from it.
struct TokenFetch {
    platform::AdminTokenRead::Ending ending = platform::AdminTokenRead::Ending::Failed;
    std::optional<Error> error;  // why it did not end with a working copy
};

// Asks for the administrator's rights once to print the service's token file, then installs
// the copy. Nothing is written unless the print came and holds a plausible token.
// A stop request (the program is quitting) ends the wait for the rights: nothing is written.
TokenFetch fetchTokenCopy(std::stop_token stop = {});

// Reads the token files again (the service's, then the user's copy) into the context: whether
// the context's token changed, or the service file's error when neither could be read.
Result<bool> reloadToken();

}  // namespace vorna
