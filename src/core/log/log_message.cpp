/*
 * Turns the values of a log call into text, with a list written as one bracketed piece.
 */
#include "core/log/log_message.h"

namespace vorna {

LogPiece toLogPiece(const std::vector<std::string>& texts) {
    std::string joined = "[";
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += ' ';
        joined += texts[i];
    }
    joined += ']';
    return {joined, false};
}

std::string joinLogMessage(std::span<const LogPiece> pieces) {
    std::string message;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The numbers 1 and 2 give "1 2"; the text "a" and 1 give "a1".
        if (i > 0 && !pieces[i - 1].isText && !pieces[i].isText)
            message += ' ';
        message += pieces[i].text;
    }
    return message;
}

}  // namespace vorna
