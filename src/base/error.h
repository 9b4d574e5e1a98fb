#pragma once
// Errors are values: every operation that can fail returns std::expected<T, Error>.
#include <cerrno>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace vorna {

// What kind of failure an error is, set where it is detected, so that callers can react to
// it (a refused token, a missing file) without reading the text.
enum class ErrorKind {
    Other,
    ConnectionRefused,  // nothing listens at the address
    Timeout,            // the peer did not answer in time
    HttpStatus,         // the answer's status is not a success; see Error::httpStatus
    BadAnswer,          // an answer or a file that does not decode
    TooLarge,           // an answer or a file past its size limit
    FileNotFound,
    PermissionDenied,
    Stopped,        // the program asked the work to end (it is quitting)
    NoSuchService,  // no service manager here knows the service (no such unit, no systemd)
};

// A failure with a human-readable text and a kind. Texts never contain the service token.
struct Error {
    std::string text;
    ErrorKind kind = ErrorKind::Other;
    long httpStatus = 0;  // the answer's status when kind is HttpStatus

    Error() = default;
    explicit Error(std::string message, ErrorKind errorKind = ErrorKind::Other)
        : text(std::move(message)), kind(errorKind) {}
    bool operator==(const Error&) const = default;

    // An answer whose status is not a success.
    static Error fromHttpStatus(long status, std::string message) {
        Error error(std::move(message), ErrorKind::HttpStatus);
        error.httpStatus = status;
        return error;
    }
    bool isHttpStatus(long status) const {
        return kind == ErrorKind::HttpStatus && httpStatus == status;
    }
};

template <class T>
using Result = std::expected<T, Error>;

// The result of an operation that has nothing to return but may fail.
using Outcome = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text, ErrorKind kind = ErrorKind::Other) {
    return std::unexpected(Error(std::move(text), kind));
}

inline std::unexpected<Error> fail(Error error) {
    return std::unexpected(std::move(error));
}

// The system's description of an errno value, or otherwise when the failed call left none.
inline std::string errnoText(int code, std::string_view otherwise = "I/O error") {
    return code != 0 ? std::generic_category().message(code) : std::string(otherwise);
}

// The kind of a failed file call's errno value.
inline ErrorKind errnoKind(int code) {
    switch (code) {
        case ENOENT:
        case ENOTDIR:
            return ErrorKind::FileNotFound;
        case EACCES:
        case EPERM:
            return ErrorKind::PermissionDenied;
        default:
            return ErrorKind::Other;
    }
}

}  // namespace vorna
