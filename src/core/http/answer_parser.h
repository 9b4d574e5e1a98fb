#pragma once
// Reads one HTTP/1.x answer from a connection's bytes, in whatever pieces they arrive; no
// socket of its own, so every rule below is tried on bytes alone.
//
// What it reads, and why. The service's API answers GET, POST (PUT the same) and DELETE, never
// HEAD, with one JSON document on a connection that closes after it. Beyond that answer's own
// form, a conforming HTTP/1.1 peer (a later service, a proxy-free test server) may send what
// RFC 9112 and 9110 require every client to read, so that is read too and nothing else:
//  - the chunked transfer coding, which a recipient must be able to parse (RFC 9112 7.1), its
//    trailer section included: checked and dropped (7.1.2);
//  - interim answers (1xx) before the final one, which a client must parse even when it did
//    not ask for them (RFC 9110 15.2); 101 is refused, since the client never asks to switch;
//  - the three framings of a body (RFC 9112 6.3): chunked, else Content-Length, else until the
//    connection ends; 204 and 304 have none. The requests never say HEAD, so the answer to it
//    (a length with no body) is not provided for.
// The status line is HTTP/1.0 or HTTP/1.1 with a three-digit code; header names are matched
// without regard to case. Anything malformed (a folded or broken header line, differing or
// non-numeric lengths, a length or chunk size that does not fit in 64 bits, a head over
// answerHeadLimit) is an error of kind BadAnswer; a body over its limit is one of kind
// TooLarge with tooLargeCause's text, found before the body when it is declared. Error texts
// are causes alone and never repeat the answer's bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorna::http {

// The most an answer's head may take (status lines and fields, interim answers included); a
// chunked body's trailer fields may take as much again, and one chunk-size line as much.
inline constexpr size_t answerHeadLimit = 64 * 1024;

class AnswerParser {
  public:
    // bodyLimit: the most bytes the body may hold.
    explicit AnswerParser(uint64_t bodyLimit);

    // Reads from the front of bytes and returns how many it used. It stops short at a line
    // that has not ended yet (pass those bytes again, followed by the next ones) and at the end
    // of the answer (what follows belongs to nothing). A caller that keeps more than
    // answerHeadLimit bytes unused is always either moved on or refused. After an error the
    // parser takes nothing more.
    Result<size_t> take(std::string_view bytes);

    // The connection has ended: an error unless the answer was complete or its body was to run
    // until this end.
    Outcome closed();

    bool complete() const { return state_ == State::Done; }
    long status() const { return status_; }
    // The body received so far; the caller may move it out once the answer is complete.
    std::string& body() { return body_; }

    // How many bytes of the body may now be received straight into body(), whose capacity
    // has been made to hold them: while the body is the connection's plain bytes (a declared
    // length, or up to the end) and take() has used everything it was given. 0 otherwise,
    // and at the limit of a body that runs until the end (take() then tells whether more came).
    size_t directRoom();
    // The caller appended count bytes, at most directRoom(), to body().
    void receivedIntoBody(size_t count);

  private:
    enum class State {
        StatusLine,
        Fields,
        LengthBody,   // remaining_ bytes to come
        BodyToClose,  // until the connection ends
        ChunkSize,
        ChunkData,  // remaining_ bytes of this chunk to come
        ChunkEnd,   // the line break after a chunk's data
        Trailer,
        Done,
        Failed,
    };
    struct Line {
        std::string_view text;  // without its line break
        size_t length = 0;      // with it
    };

    std::unexpected<Error> refuse(std::string cause);
    std::unexpected<Error> tooLarge();
    // The line at the front of bytes, nullopt while it has not ended; refused when it would be
    // longer than budget bytes (tooLongCause) or holds a carriage return of its own.
    Result<std::optional<Line>> nextLine(std::string_view bytes, size_t budget,
                                         std::string_view tooLongCause);
    // Takes the line at the front of rest in a state that reads lines: the bytes it used,
    // 0 while the line has not ended.
    Result<size_t> takeLine(std::string_view rest);
    Outcome onLine(std::string_view text);
    Outcome onStatusLine(std::string_view text);
    Outcome onField(std::string_view text, bool framing);
    Outcome onContentLength(std::string_view value);
    Outcome onTransferEncoding(std::string_view value);
    Outcome onEndOfHead();
    Outcome onChunkSize(std::string_view text);

    uint64_t bodyLimit_;
    State state_ = State::StatusLine;
    bool offered_ = false;  // any byte has been given
    size_t headBytes_ = 0;
    size_t trailerBytes_ = 0;

    // Of the answer whose head is being read (an interim answer's are dropped).
    long status_ = 0;
    bool http10_ = false;
    std::optional<uint64_t> contentLength_;
    bool hasTransferEncoding_ = false;
    int transferCodings_ = 0;

    uint64_t declaredLength_ = 0;
    uint64_t remaining_ = 0;
    std::string body_;
};

}  // namespace vorna::http
