#pragma once
// Errors are values: every operation that can fail returns std::expected<T, Error>.
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace vorna {

// A failure with a human-readable text. Texts never contain the service token.
struct Error {
    std::string text;

    Error() = default;
    explicit Error(std::string message) : text(std::move(message)) {}
    bool operator==(const Error&) const = default;
};

template <class T>
using Result = std::expected<T, Error>;

// The result of an operation that has nothing to return but may fail.
using Outcome = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text) {
    return std::unexpected(Error(std::move(text)));
}

// The system's description of an errno value, or otherwise when the failed call left none.
inline std::string errnoText(int code, std::string_view otherwise = "I/O error") {
    return code != 0 ? std::generic_category().message(code) : std::string(otherwise);
}

}  // namespace vorna
