#pragma once
// How the values of one log call become its message text.
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorna {

// One value of a log call in its plain form. Texts are told apart from the other kinds
// because neighbouring values are separated by a blank only when neither is a text.
struct LogPiece {
    std::string text;
    bool isText = false;
};

inline LogPiece toLogPiece(std::string_view text) {
    return {std::string(text), true};
}
inline LogPiece toLogPiece(const char* text) {
    return {std::string(text), true};
}
inline LogPiece toLogPiece(const std::string& text) {
    return {text, true};
}
inline LogPiece toLogPiece(const Error& error) {
    return {error.text, false};
}
LogPiece toLogPiece(const std::vector<std::string>& texts);
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) LogPiece toLogPiece(T number) {
    return {std::to_string(number), false};
}

// Joins the pieces: a single text stays as it is; otherwise the plain forms follow one
// another, with one blank between two neighbours of which neither is a text.
std::string joinLogMessage(std::span<const LogPiece> pieces);

}  // namespace vorna
