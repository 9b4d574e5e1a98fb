/*
 * Parses an HTTP/1.x answer from bytes that arrive in arbitrary portions. take() runs a state
 * machine: lines for the head, the chunk sizes and the trailer go through takeLine() to a handler
 * for the current state, while body bytes are appended directly. The end of the head decides how
 * the body is delimited: by a length, by chunks or by the connection's close, which closed()
 * reports. A caller may also receive body bytes without take(), using directRoom() and then
 * receivedIntoBody(). An error found while parsing is final, as it puts the parser in the Failed
 * state.
 */
#include "core/http/answer_parser.h"

#include <algorithm>
#include <limits>

#include "base/text.h"
#include "core/http/http_client.h"
#include "core/http/request_text.h"

namespace vorna::http {

namespace {

constexpr uint64_t maxValue = std::numeric_limits<uint64_t>::max();
// A body running until the end grows by at least this much at a time when it is received
// straight into its string.
constexpr size_t directGrowth = 64 * 1024;

// RFC 9110 5.6.2: the characters of a token.
bool isTokenCharacter(char c) {
    if (isDecimalDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Control characters other than the horizontal tab: never part of a field value or reason.
bool hasForbiddenControl(std::string_view text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and count
    // as control characters. They are allowed.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

// RFC 9110 5.6.3: the optional white space around a field value or a list element.
std::string_view withoutBlanks(std::string_view text) {
    return trimmed(text, " \t");
}

// Calls each with every element of a comma-separated list, blanks around it removed; the
// first error ends the walk.
template <class Each>
Outcome forEachElement(std::string_view list, Each each) {
    // Empty elements are passed on as well, so each decides about them: "5," gives "5" and "", and
    // an empty list gives one empty element.
    for (;;) {
        const size_t comma = list.find(',');
        if (auto done = each(withoutBlanks(list.substr(0, comma))); !done)
            return done;
        if (comma == std::string_view::npos)
            return {};
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

AnswerParser::AnswerParser(uint64_t bodyLimit) : bodyLimit_(bodyLimit) {}

// Every later take() is refused as well, so a caller cannot carry on in the middle of a bad
// answer.
std::unexpected<Error> AnswerParser::refuse(std::string cause) {
    state_ = State::Failed;
    return fail(std::move(cause), ErrorKind::BadAnswer);
}

// Has an error kind of its own, so that a body over the limit can be told from a malformed answer.
std::unexpected<Error> AnswerParser::tooLarge() {
    state_ = State::Failed;
    return fail(tooLargeCause(bodyLimit_), ErrorKind::TooLarge);
}

// Finds the next line within budget bytes, its line break included. An empty optional means that
// the line is not complete yet. The text is a view into bytes and lives no longer than they do;
// length is what to skip: "abc\r\n" gives "abc" and 5.
Result<std::optional<AnswerParser::Line>> AnswerParser::nextLine(std::string_view bytes,
                                                                 size_t budget,
                                                                 std::string_view tooLongCause) {
    const size_t end = bytes.substr(0, budget).find('\n');
    if (end == std::string_view::npos) {
        // With budget bytes at hand and no line break among them, more input cannot help.
        if (bytes.size() >= budget)
            return refuse(std::string(tooLongCause));
        return std::nullopt;
    }
    std::string_view text = bytes.substr(0, end);
    // A line may end in "\n" alone; a carriage return anywhere else is refused below.
    if (text.ends_with('\r'))
        text.remove_suffix(1);
    if (text.find('\r') != std::string_view::npos)
        return refuse("a carriage return inside a line of the answer");
    return Line{text, end + 1};
}

// Returns how many bytes were used. Those left over are the start of an incomplete line, to be
// offered again with more behind them, or lie beyond the end of the answer.
Result<size_t> AnswerParser::take(std::string_view bytes) {
    if (state_ == State::Failed)
        return refuse("the answer was refused already");
    // Remembered for closed(), which words its error differently when nothing ever came.
    offered_ = offered_ || !bytes.empty();
    size_t used = 0;
    while (used < bytes.size() && state_ != State::Done) {
        const std::string_view rest = bytes.substr(used);
        switch (state_) {
            case State::LengthBody:
            // remaining_ is above 0 in both states, because a length or chunk size of 0 never
            // leads here. Each round therefore uses at least one byte.
            case State::ChunkData: {
                const size_t piece =
                    static_cast<size_t>(std::min<uint64_t>(rest.size(), remaining_));
                body_.append(rest.data(), piece);
                used += piece;
                remaining_ -= piece;
                if (remaining_ == 0)
                    state_ = state_ == State::LengthBody ? State::Done : State::ChunkEnd;
                break;
            }
            case State::BodyToClose:
                // The body never exceeds the limit, so the subtraction cannot wrap, whereas adding
                // the two sizes might.
                if (rest.size() > bodyLimit_ - body_.size())
                    return tooLarge();
                body_.append(rest);
                used = bytes.size();
                break;
            default: {
                const auto taken = takeLine(rest);
                if (!taken)
                    return std::unexpected(taken.error());
                // A handled line uses at least its line break, so 0 can only mean that more bytes
                // are needed.
                if (*taken == 0)
                    return used;
                used += *taken;
            }
        }
    }
    return used;
}

Result<size_t> AnswerParser::takeLine(std::string_view rest) {
    static_assert(answerHeadLimit == 65536, "the causes below name the limit");
    size_t* counted = nullptr;  // the total that the line counts towards
    // Each chunk-size line gets the whole budget for itself. The lines of the head share one, and
    // so do those of the trailer.
    size_t budget = answerHeadLimit;
    std::string_view tooLong = "a chunk-size line is too long";
    if (state_ == State::StatusLine || state_ == State::Fields) {
        counted = &headBytes_;
        tooLong = "the answer's head is larger than 65536 bytes";
    } else if (state_ == State::Trailer) {
        counted = &trailerBytes_;
        tooLong = "the answer's trailer is larger than 65536 bytes";
    } else if (state_ == State::ChunkEnd) {
        budget = 2;  // "\r\n" alone
        tooLong = "a chunk's data does not end with a line break";
    }
    // After 65000 bytes of head, 536 are left for the next line. This cannot wrap, since no
    // accepted line is longer than the budget it was given. headBytes_ is not reset between
    // answers, so interim ones draw on the same total.
    if (counted != nullptr)
        budget -= *counted;
    const auto line = nextLine(rest, budget, tooLong);
    if (!line)
        return std::unexpected(line.error());
    if (!*line)
        return 0;
    if (counted != nullptr)
        *counted += (*line)->length;
    // The handler may change state_, so the choice of counter and budget has to be made before it.
    if (auto handled = onLine((*line)->text); !handled)
        return std::unexpected(handled.error());
    return (*line)->length;
}

Outcome AnswerParser::onLine(std::string_view text) {
    switch (state_) {
        case State::StatusLine:
            return onStatusLine(text);
        case State::Fields:
            // The empty line ends the head. onField looks at the first character and relies on
            // getting a text that is not empty.
            return text.empty() ? onEndOfHead() : onField(text, true);
        case State::ChunkSize:
            return onChunkSize(text);
        case State::ChunkEnd:
            // Two bytes of budget also admit a line such as "x\n", which is caught here.
            if (!text.empty())
                return refuse("a chunk's data does not end with a line break");
            state_ = State::ChunkSize;
            return {};
        case State::Trailer:
            if (text.empty()) {
                state_ = State::Done;
                return {};
            }
            return onField(text, false);
        default:
            return refuse("the answer was refused already");
    }
}

Outcome AnswerParser::onStatusLine(std::string_view text) {
    // "HTTP/1.1 200 OK": the version, a blank, three digits, then a blank and the reason.
    const bool versionKnown =
        text.size() >= 12 && text.starts_with("HTTP/1.") && (text[7] == '0' || text[7] == '1');
    // The size check above comes first and makes the fixed positions up to 11 valid. Twelve
    // characters, "HTTP/1.1 200", are enough: the reason may be missing.
    if (!versionKnown || text[8] != ' ')
        return refuse("the answer does not start with an HTTP/1.0 or HTTP/1.1 status line");
    const std::string_view code = text.substr(9, 3);
    if (!std::all_of(code.begin(), code.end(), isDecimalDigit) ||
        (text.size() > 12 && text[12] != ' '))
        return refuse("the answer's status is not a three-digit code");
    status_ = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    if (status_ < 100 || status_ > 599)
        return refuse("the answer's status " + std::to_string(status_) + " is not one of HTTP's");
    if (hasForbiddenControl(text))
        return refuse("a control character in the answer's status line");
    http10_ = text[7] == '0';
    // An interim answer may have come before this one; its fields must not frame the body of the
    // final answer.
    contentLength_.reset();
    hasTransferEncoding_ = false;
    transferCodings_ = 0;
    state_ = State::Fields;
    return {};
}

Outcome AnswerParser::onField(std::string_view text, bool framing) {
    if (text.front() == ' ' || text.front() == '\t')
        return refuse("a header line folded onto the next (obsolete line folding)");
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return refuse("a header line without a colon");
    const std::string_view name = text.substr(0, colon);
    // A blank is no token character, so "Content-Length : 5" is refused instead of being read as
    // the field or passed over.
    if (name.empty() || !std::all_of(name.begin(), name.end(), isTokenCharacter))
        return refuse("a header line with an invalid name");
    const std::string_view value = withoutBlanks(text.substr(colon + 1));
    if (hasForbiddenControl(value))
        return refuse("a control character in a header value");
    // The trailer's fields cannot change how the body was framed: they are checked, not used.
    if (!framing)
        return {};
    if (equalsIgnoringAsciiCase(name, "content-length"))
        return onContentLength(value);
    if (equalsIgnoringAsciiCase(name, "transfer-encoding"))
        return onTransferEncoding(value);
    return {};
}

Outcome AnswerParser::onContentLength(std::string_view value) {
    // One number, also when repeated ("5, 5" or two lines of "5").
    return forEachElement(value, [this](std::string_view element) -> Outcome {
        if (element.empty() || !std::all_of(element.begin(), element.end(), isDecimalDigit))
            return refuse("the answer's Content-Length is not a number");
        uint64_t length = 0;
        for (const char c : element) {
            const auto digit = static_cast<uint64_t>(c - '0');
            // Tests before multiplying, as the product could wrap unnoticed. With length at
            // 1844674407370955161, a digit of 5 gives exactly the largest value and passes, while
            // 6 lowers the bound to 1844674407370955160 and is refused.
            if (length > (maxValue - digit) / 10)
                return refuse("the answer's Content-Length does not fit in 64 bits");
            length = length * 10 + digit;
        }
        // contentLength_ survives from one header line to the next, so this also compares separate
        // lines. Numbers are compared, not texts: "05" agrees with "5".
        if (contentLength_ && *contentLength_ != length)
            return refuse("the answer has differing Content-Length values");
        contentLength_ = length;
        return {};
    });
}

Outcome AnswerParser::onTransferEncoding(std::string_view value) {
    // Set even when the list names no coding, so that an empty Transfer-Encoding is refused at the
    // end of the head and not ignored.
    hasTransferEncoding_ = true;
    return forEachElement(value, [this](std::string_view coding) -> Outcome {
        if (coding.empty())
            return {};  // an empty list element counts for nothing
        if (!equalsIgnoringAsciiCase(coding, "chunked"))
            return refuse("the answer's Transfer-Encoding is not chunked alone");
        // Only counted here, because the codings may be spread over several lines; "chunked" given
        // twice is refused at the end of the head.
        ++transferCodings_;
        return {};
    });
}

Outcome AnswerParser::onEndOfHead() {
    if (status_ < 200) {
        if (status_ == 101)
            return refuse("the server switched protocols (101)");
        state_ = State::StatusLine;  // an interim answer: the real one follows
        return {};
    }
    // These two never have a body, whatever their fields say, so they must be settled before the
    // framing fields are looked at.
    if (status_ == 204 || status_ == 304) {
        state_ = State::Done;
        return {};
    }
    if (hasTransferEncoding_) {
        if (http10_)
            return refuse("an HTTP/1.0 answer with a Transfer-Encoding");
        if (contentLength_)
            return refuse("the answer has both Content-Length and Transfer-Encoding");
        if (transferCodings_ != 1)
            return refuse("the answer's Transfer-Encoding is not chunked alone");
        state_ = State::ChunkSize;
        return {};
    }
    if (contentLength_) {
        // Comes before the reservation, so a length beyond the limit never allocates memory.
        if (*contentLength_ > bodyLimit_)
            return tooLarge();
        declaredLength_ = remaining_ = *contentLength_;
        body_.reserve(static_cast<size_t>(declaredLength_) + answerSpareBytes);
        // A length of 0 is complete at once: waiting in LengthBody would expect a byte that never
        // comes.
        state_ = remaining_ == 0 ? State::Done : State::LengthBody;
        return {};
    }
    // Neither field was given: the body runs until the connection closes, and only closed() can
    // complete it.
    state_ = State::BodyToClose;
    return {};
}

Outcome AnswerParser::onChunkSize(std::string_view text) {
    // Hexadecimal digits, then blanks and extensions (";name=value"), which mean nothing here.
    size_t digits = 0;
    uint64_t size = 0;
    for (; digits < text.size() && hexDigitValue(text[digits]) >= 0; ++digits) {
        // The shift below needs the top four bits free. A line "1A;x=1" gives 1, then 1 << 4 | 10
        // = 26, and stops at the semicolon.
        if (size > (maxValue >> 4))
            return refuse("a chunk size does not fit in 64 bits");
        size = size << 4 | static_cast<uint64_t>(hexDigitValue(text[digits]));
    }
    const std::string_view after = withoutBlanks(text.substr(digits));
    if (digits == 0 || (!after.empty() && after.front() != ';'))
        return refuse("a chunk size is not a hexadecimal number");
    if (hasForbiddenControl(after))
        return refuse("a control character in a chunk extension");
    // The chunk of size 0 is the last one; trailer fields or the final empty line follow it.
    if (size == 0) {
        state_ = State::Trailer;
        return {};
    }
    // Checked for the whole chunk before any of it arrives: with a limit of 100 and 60 bytes
    // received, a size of 40 passes and 41 does not.
    if (size > bodyLimit_ - body_.size())
        return tooLarge();
    remaining_ = size;
    state_ = State::ChunkData;
    return {};
}

Outcome AnswerParser::closed() {
    switch (state_) {
        case State::Done:
            return {};
        // The one unfinished state in which closing is the regular end. There is no length to
        // compare with, so a body cut short cannot be noticed here.
        case State::BodyToClose:
            state_ = State::Done;
            return {};
        case State::StatusLine:
        case State::Fields:
            return refuse(offered_ ? "the connection closed before the end of the answer's head"
                                   : "the connection closed without an answer");
        case State::LengthBody:
            return refuse("the connection closed after " + std::to_string(body_.size()) +
                          " of the " + std::to_string(declaredLength_) +
                          " bytes of the answer's body");
        case State::Failed:
            return refuse("the answer was refused already");
        default:
            return refuse("the connection closed before the end of the chunked body");
    }
}

// How many bytes may be received straight into the body's string now. It is 0 in the states whose
// bytes need parsing; those go through take().
size_t AnswerParser::directRoom() {
    const size_t size = body_.size();
    if (state_ == State::LengthBody) {
        // The declared length was reserved at the end of the head.
        return static_cast<size_t>(std::min<uint64_t>(remaining_, body_.capacity() - size));
    }
    if (state_ != State::BodyToClose)
        return 0;
    // Cannot wrap, as the body never passes the limit.
    const uint64_t toLimit = bodyLimit_ - size;
    // Grows when less than 16 KiB is free, at least doubling the capacity so that copying stays
    // rare. With 60000 bytes in a capacity of 70000, the larger of 140000 and 125536 is asked for.
    if (body_.capacity() - size < directGrowth / 4) {
        // The spare bytes the caller adds after the body come within the last step, so the
        // whole body is never copied once more to make room for them.
        const uint64_t wanted = std::max<uint64_t>(2 * body_.capacity(), size + directGrowth);
        body_.reserve(
            static_cast<size_t>(std::min<uint64_t>(wanted, bodyLimit_ + answerSpareBytes)));
    }
    // The spare bytes beyond the limit are not offered. With the body exactly at the limit this
    // gives 0, and a further byte offered to take() is refused as too large.
    return static_cast<size_t>(std::min<uint64_t>(body_.capacity() - size, toLimit));
}

// Call it after receiving directly, with no more than directRoom() allowed, or remaining_ would
// wrap. It leaves body_ alone and only keeps the count of what is still due. A body running to the
// close has no such count: its room is worked out from the body's size each time.
void AnswerParser::receivedIntoBody(size_t count) {
    if (state_ == State::LengthBody) {
        remaining_ -= count;
        if (remaining_ == 0)
            state_ = State::Done;
    }
}

}  // namespace vorna::http
