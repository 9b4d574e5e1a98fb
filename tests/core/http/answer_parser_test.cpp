// The answer parser on bytes alone: every answer is read whole, a byte at a time, in small and
// in larger pieces, with the body taken through the buffer or straight into its string as the
// client does; each way must give the same result.
#include "core/http/answer_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vorna::http {
namespace {

// What one reading gave. neededTheClose is set when the parser was not complete by itself and
// accepted the end of the connection as the end of the answer.
struct Read {
    long status = 0;
    std::string body;
    bool neededTheClose = false;
};

// Feeds answer to a parser in pieces of pieceSize bytes as a connection would hand them over,
// keeping what the parser left unused in front of the next piece; with direct, the body goes
// straight into the parser's string whenever it offers room. The connection closes after the
// last byte.
Result<Read> readAnswer(std::string_view answer, size_t pieceSize, bool direct, uint64_t limit) {
    AnswerParser parser(limit);
    // Bytes already received but not yet used by the parser.
    std::string held;
    size_t at = 0;
    Read read;
    // Completeness is asked before each piece, so a finished answer is never told about the close,
    // and bytes after its end are not examined.
    while (!parser.complete()) {
        if (at == answer.size()) {
            // Only the parser knows whether an end here is valid: it is for a body without a
            // declared length, and an error in the middle of a head, a declared body or a chunk.
            if (auto closed = parser.closed(); !closed)
                return std::unexpected(closed.error());
            read.neededTheClose = true;
            break;
        }
        // Direct receiving has to wait until held is empty. Bytes in held come earlier in the
        // answer, and appending newer ones to the body first would put them out of order.
        if (const size_t room = direct && held.empty() ? parser.directRoom() : 0; room > 0) {
            // Never more than the room offered, so bytes behind the body, such as a chunk's line
            // break, are not appended to it.
            const size_t count = std::min({room, pieceSize, answer.size() - at});
            std::string& body = parser.body();
            // An unchanged capacity shows that the parser had reserved the room before offering
            // it, so the append did not have to reallocate.
            const size_t capacity = body.capacity();
            body.append(answer.substr(at, count));
            EXPECT_EQ(body.capacity(), capacity) << "the room offered was not reserved";
            // The parser did not see these bytes, so it has to be told the exact count to know how
            // much of the body is still due.
            parser.receivedIntoBody(count);
            at += count;
            continue;
        }
        const size_t count = std::min(pieceSize, answer.size() - at);
        held.append(answer.substr(at, count));
        at += count;
        // take() returns how many bytes it used, which may be fewer than it was given.
        const auto used = parser.take(held);
        if (!used)
            return std::unexpected(used.error());
        // What is left stays in front, and the next piece is joined to it, so a line split between
        // pieces is seen whole later.
        held.erase(0, *used);
    }
    read.status = parser.status();
    // The body is moved out last, once the parser is no longer needed.
    read.body = std::move(parser.body());
    return read;
}

// Every way of reading the answer: each must give what `check` wants.
template <class Check>
void readEveryWay(std::string_view answer, uint64_t limit, const Check& check) {
    // The first size hands over the whole answer at once; the added one keeps it above zero for an
    // empty answer, where a size of zero would serve no purpose. The sizes 1 and 3 split line
    // breaks, numbers and chunk borders at many places.
    for (const size_t pieceSize : {answer.size() + 1, size_t{1}, size_t{3}, size_t{1000}}) {
        // A byte at a time costs the square of the length in rescans: small answers only.
        if (pieceSize < 16 && answer.size() > 8192)
            continue;
        for (const bool direct : {false, true}) {
            // A failure inside the check then names the piece size and the way the body was
            // received.
            SCOPED_TRACE("pieces of " + std::to_string(pieceSize) +
                         (direct ? ", body received directly" : ""));
            // An ASSERT inside check leaves only that lambda, so the other ways are still tried
            // after a failure.
            check(readAnswer(answer, pieceSize, direct, limit));
        }
    }
}

// A real limit of 1,048,576 bytes, which is merely larger than the bodies in these tests.
constexpr uint64_t noLimit = 1 << 20;

// An answer that must be read, and what must come of it. endsAtTheClose is the expected
// neededTheClose, and limit is the largest body the parser may accept.
struct Answered {
    const char* name;
    std::string answer;
    long status;
    std::string body;
    bool endsAtTheClose = false;
    uint64_t limit = noLimit;
};

TEST(AnswerParser, ReadsStatusAndBodyOfEveryFraming) {
    const std::string okHead = "HTTP/1.1 200 OK\r\n";
    // Some cases turn on exact numbers. Sizes are hexadecimal, so "00A" and "b" announce 10 and 11
    // bytes, 21 together. Chunks of 3 and 2 bytes just reach a limit of 5. The head at the limit
    // consists of okHead, "X: " with three bytes, the filler and four bytes of line breaks; taking
    // okHead and 7 from answerHeadLimit for the filler makes the sum come out exactly. Interim
    // answers are dropped along with their headers, so the 99 declared by the 102 must not apply
    // to the final answer.
    const Answered cases[] = {
        {"declared length", okHead + "Content-Length: 5\r\n\r\nhello", 200, "hello"},
        {"declared empty", okHead + "Content-Length: 0\r\n\r\n", 200, ""},
        {"bytes after the declared body belong to nothing",
         okHead + "Content-Length: 2\r\n\r\nokEXTRA", 200, "ok"},
        {"until the close", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nall of it", 200, "all of it",
         true},
        {"until the close, empty", okHead + "\r\n", 200, "", true},
        {"names in any case", okHead + "content-LENGTH: 3\r\n\r\nabc", 200, "abc"},
        {"a length repeated alike", okHead + "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc",
         200, "abc"},
        {"a length listed twice alike", okHead + "Content-Length: 3 , 3\r\n\r\nabc", 200, "abc"},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", 200, "ok"},
        {"no reason", "HTTP/1.1 404\r\nContent-Length: 2\r\n\r\n{}", 404, "{}"},
        {"empty reason", "HTTP/1.1 201 \r\nContent-Length: 0\r\n\r\n", 201, ""},
        {"reason with a tab and UTF-8", "HTTP/1.1 200 Fine\tand \xc3\xa9\r\n\r\nx", 200, "x", true},
        {"empty and blank-padded values", okHead + "X-Empty:\r\nX-Pad: \t v \t\r\n\r\n", 200, "",
         true},
        {"chunked, with extensions and a trailer",
         okHead + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;name=value;x\r\n world\r\n"
                  "0\r\nTrailer-Field: x\r\n\r\n",
         200, "hello world"},
        {"chunked, coding in any case, hexadecimal sizes",
         okHead + "Transfer-Encoding: Chunked\r\n\r\n00A\r\n0123456789\r\nb  \r\nabcdefghijk\r\n"
                  "0\r\n\r\n",
         200, "0123456789abcdefghijk"},
        {"chunked, bare line feeds", okHead + "Transfer-Encoding: chunked\n\n2\nok\n0\n\n", 200,
         "ok"},
        {"chunked after an empty list element",
         okHead + "Transfer-Encoding: , chunked\r\n\r\n0\r\n\r\n", 200, ""},
        {"interim answers skipped",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + okHead +
             "Content-Length: 2\r\n\r\nok",
         200, "ok"},
        {"an interim answer's length is its own",
         "HTTP/1.1 102 Processing\r\nContent-Length: 99\r\n\r\n" + okHead + "\r\nrest", 200, "rest",
         true},
        {"no content ignores a length", "HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n",
         204, ""},
        {"not modified has no body", "HTTP/1.1 304 Not Modified\r\n\r\n", 304, ""},
        {"a declared length at the limit", okHead + "Content-Length: 5\r\n\r\nhello", 200, "hello",
         false, 5},
        {"a body up to the close at the limit", okHead + "\r\nhello", 200, "hello", true, 5},
        {"chunks at the limit",
         okHead + "Transfer-Encoding: chunked\r\n\r\n3\r\nhel\r\n2\r\nlo\r\n0\r\n\r\n", 200,
         "hello", false, 5},
        {"a head of exactly the limit",
         okHead + "X: " + std::string(answerHeadLimit - okHead.size() - 7, 'x') + "\r\n\r\n", 200,
         "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        readEveryWay(c.answer, c.limit, [&](const Result<Read>& read) {
            // The message is evaluated only when the assertion fails, which matters because
            // error() may not be read from a result that holds a value.
            ASSERT_TRUE(read) << read.error().text;
            EXPECT_EQ(read->status, c.status);
            EXPECT_EQ(read->body, c.body);
            // Status and body could be right with the wrong framing. This shows that a declared or
            // chunked answer ends by itself and that the others wait for the close.
            EXPECT_EQ(read->neededTheClose, c.endsAtTheClose);
        });
    }
}

// An answer that must fail, with the exact text and kind of its error.
struct Refused {
    const char* name;
    std::string answer;
    std::string cause;
    ErrorKind kind = ErrorKind::BadAnswer;
    uint64_t limit = noLimit;
};

TEST(AnswerParser, RefusesMalformedAnswersWithAPlainCause) {
    const std::string okHead = "HTTP/1.1 200 OK\r\n";
    // A complete head, so that the cases built on it fail in the chunks or the trailer.
    const std::string chunked = okHead + "Transfer-Encoding: chunked\r\n\r\n";
    const std::string notStatusLine =
        "the answer does not start with an HTTP/1.0 or HTTP/1.1 status line";
    const std::string notNumber = "the answer's Content-Length is not a number";
    const std::string notChunked = "the answer's Transfer-Encoding is not chunked alone";
    const std::string notHex = "a chunk size is not a hexadecimal number";
    // The number is written out here and in the trailer case below, so a change of answerHeadLimit
    // has to be followed in both.
    const std::string headTooLarge = "the answer's head is larger than 65536 bytes";
    // Each interim head has only 25 bytes and is valid alone; it takes 2622 of them, 65550 bytes,
    // to pass the limit. The size must therefore be counted over all interim heads together, or a
    // server could keep the client reading forever.
    std::string interimFlood;
    while (interimFlood.size() <= answerHeadLimit)
        interimFlood += "HTTP/1.1 100 Continue\r\n\r\n";
    // Cases that look alike fail at different steps. "099" has three digits and fails only on its
    // range, while "20 OK" fails on the digit count. 18446744073709551616 and hexadecimal
    // 10000000000000000 are both 2 to the power of 64, the first value that does not fit. A length
    // beside a chunked coding is refused because the two could give different ends of the body.
    // The head with 6 in place of 7 in its filler is one byte longer than the accepted one in the
    // test above. The last cases are valid as far as they go, and only the close makes them
    // errors.
    const Refused cases[] = {
        {"another protocol", "HTTP/2 200\r\n\r\n", notStatusLine},
        {"a later version", "HTTP/1.2 200 OK\r\n\r\n", notStatusLine},
        {"not HTTP", "ICY 200 OK\r\n\r\n", notStatusLine},
        {"a short status line", "HTTP/1.1 20\r\n\r\n", notStatusLine},
        {"a two-digit status", "HTTP/1.1 20 OK\r\n\r\n",
         "the answer's status is not a three-digit code"},
        {"a four-digit status", "HTTP/1.1 2000 OK\r\n\r\n",
         "the answer's status is not a three-digit code"},
        {"a status below 100", "HTTP/1.1 099 Odd\r\n\r\n",
         "the answer's status 99 is not one of HTTP's"},
        {"a control character in the reason", "HTTP/1.1 200 O\x01K\r\n\r\n",
         "a control character in the answer's status line"},
        {"a folded header line", okHead + "X-A: b\r\n c\r\n\r\n",
         "a header line folded onto the next (obsolete line folding)"},
        {"a header line without a colon", okHead + "NoColon\r\n\r\n",
         "a header line without a colon"},
        {"a blank before the colon", okHead + "Content-Length : 1\r\n\r\nx",
         "a header line with an invalid name"},
        {"an empty name", okHead + ": x\r\n\r\n", "a header line with an invalid name"},
        {"a control character in a value", okHead + "X-A: b\x7f\r\n\r\n",
         "a control character in a header value"},
        {"a bare carriage return", okHead + "X-A: b\rc\r\n\r\n",
         "a carriage return inside a line of the answer"},
        {"a length with a letter", okHead + "Content-Length: 12a\r\n\r\n", notNumber},
        {"a negative length", okHead + "Content-Length: -1\r\n\r\n", notNumber},
        {"a signed length", okHead + "Content-Length: +1\r\n\r\nx", notNumber},
        {"an empty length", okHead + "Content-Length:\r\n\r\n", notNumber},
        {"a list with a hole", okHead + "Content-Length: 1,,1\r\n\r\nx", notNumber},
        {"differing lengths", okHead + "Content-Length: 5\r\ncontent-length: 6\r\n\r\nhello",
         "the answer has differing Content-Length values"},
        {"a list of differing lengths", okHead + "Content-Length: 5, 6\r\n\r\nhello",
         "the answer has differing Content-Length values"},
        {"a length past 64 bits", okHead + "Content-Length: 18446744073709551616\r\n\r\n",
         "the answer's Content-Length does not fit in 64 bits"},
        {"another coding", okHead + "Transfer-Encoding: gzip\r\n\r\n", notChunked},
        {"another coding first", okHead + "Transfer-Encoding: gzip, chunked\r\n\r\n", notChunked},
        {"chunked twice",
         okHead + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", notChunked},
        {"an empty coding", okHead + "Transfer-Encoding:\r\n\r\n", notChunked},
        {"chunked in HTTP/1.0", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         "an HTTP/1.0 answer with a Transfer-Encoding"},
        {"chunked and a length",
         okHead + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         "the answer has both Content-Length and Transfer-Encoding"},
        {"switching protocols", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n",
         "the server switched protocols (101)"},
        {"a chunk size of letters", chunked + "xyz\r\n", notHex},
        {"an empty chunk size", chunked + "\r\n", notHex},
        {"words after a chunk size", chunked + "5 junk\r\nhello\r\n0\r\n\r\n", notHex},
        {"a signed chunk size", chunked + "+5\r\nhello\r\n0\r\n\r\n", notHex},
        {"a control character in an extension", chunked + "5;a\x01\r\nhello\r\n0\r\n\r\n",
         "a control character in a chunk extension"},
        {"a chunk size past 64 bits", chunked + "10000000000000000\r\n",
         "a chunk size does not fit in 64 bits"},
        {"chunk data without its line break", chunked + "5\r\nhelloX\r\n0\r\n\r\n",
         "a chunk's data does not end with a line break"},
        {"chunk data with a bare carriage return", chunked + "5\r\nhello\r\r\n0\r\n\r\n",
         "a chunk's data does not end with a line break"},
        {"a broken trailer line", chunked + "0\r\nno colon\r\n\r\n",
         "a header line without a colon"},
        {"a head over the limit", okHead + "X: " + std::string(answerHeadLimit, 'x') + "\r\n\r\n",
         headTooLarge},
        {"a head one byte over the limit",
         okHead + "X: " + std::string(answerHeadLimit - okHead.size() - 6, 'x') + "\r\n\r\n",
         headTooLarge},
        {"endless interim answers", interimFlood, headTooLarge},
        {"a trailer over the limit",
         chunked + "0\r\nX: " + std::string(answerHeadLimit, 'x') + "\r\n\r\n",
         "the answer's trailer is larger than 65536 bytes"},
        {"a chunk-size line over the limit",
         chunked + "1;" + std::string(answerHeadLimit, 'x') + "\r\nx\r\n0\r\n\r\n",
         "a chunk-size line is too long"},
        {"nothing at all", "", "the connection closed without an answer"},
        {"a head cut short", okHead + "Content-Le",
         "the connection closed before the end of the answer's head"},
        {"a head without its empty line", okHead + "Content-Length: 2\r\n",
         "the connection closed before the end of the answer's head"},
        {"a body shorter than declared", okHead + "Content-Length: 10\r\n\r\nfour",
         "the connection closed after 4 of the 10 bytes of the answer's body"},
        {"chunks cut short", chunked + "5\r\nhel",
         "the connection closed before the end of the chunked body"},
        {"chunks without the last", chunked + "5\r\nhello\r\n",
         "the connection closed before the end of the chunked body"},
        {"a trailer cut short", chunked + "0\r\nX: y\r\n",
         "the connection closed before the end of the chunked body"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        readEveryWay(c.answer, c.limit, [&](const Result<Read>& read) {
            ASSERT_FALSE(read) << "read as " << read->status << " " << read->body;
            // The text must be the same however the answer was cut, so an error may not depend on
            // how much had arrived.
            EXPECT_EQ(read.error().text, c.cause);
            EXPECT_EQ(read.error().kind, c.kind);
        });
    }
}

TEST(AnswerParser, RefusesABodyOverItsLimitBeforeItArrives) {
    const std::string okHead = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = okHead + "Transfer-Encoding: chunked\r\n\r\n";
    // The limit is 4 bytes in this test, and the message quotes it.
    const std::string cause = "the answer is larger than 4 bytes";
    // None of these answers holds its body: the refusal comes from the head or the chunk size.
    const Refused declared[] = {
        {"a declared length", okHead + "Content-Length: 5\r\n\r\n", cause},
        {"the largest length", okHead + "Content-Length: 18446744073709551615\r\n\r\n", cause},
        {"one chunk", chunked + "5\r\n", cause},
        {"the second chunk", chunked + "3\r\nabc\r\n2\r\n", cause},
        {"the largest chunk", chunked + "ffffffffffffffff\r\n", cause},
    };
    for (const auto& c : declared) {
        SCOPED_TRACE(c.name);
        readEveryWay(c.answer, 4, [&](const Result<Read>& read) {
            ASSERT_FALSE(read);
            // A parser that waited for the body would reach the close and report a cut connection,
            // so this text proves that the refusal came earlier.
            EXPECT_EQ(read.error().text, c.cause);
            // TooLarge sets an answer that is valid but too big apart from a malformed one, which
            // is BadAnswer.
            EXPECT_EQ(read.error().kind, ErrorKind::TooLarge);
        });
    }
    // With no declared length the size is unknown in advance, so the fifth byte itself brings the
    // refusal.
    readEveryWay(okHead + "\r\nhello", 4, [&](const Result<Read>& read) {
        ASSERT_FALSE(read) << "a body up to the close";
        EXPECT_EQ(read.error().text, cause);
        EXPECT_EQ(read.error().kind, ErrorKind::TooLarge);
    });
}

TEST(AnswerParser, ReservesADeclaredBodyOnceAndTakesNothingAfterAnError) {
    AnswerParser parser(noLimit);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
    // The whole head is used at once, and no body byte has been given yet.
    ASSERT_EQ(parser.take(head), head.size());
    // The memory is reserved as soon as the length is known, so receiving the body need not move
    // it.
    EXPECT_GE(parser.body().capacity(), 100000u);
    // Nothing of the body has arrived, so the room is the full declared length.
    EXPECT_EQ(parser.directRoom(), 100000u);

    AnswerParser broken(noLimit);
    // The first line is enough for a refusal; the head need not be complete.
    ASSERT_FALSE(broken.take("HTTP/9 200\r\n"));
    // A valid answer is offered to the same parser, which must still refuse it: after an error its
    // place in the stream is unknown, so a new answer needs a new parser.
    const auto again = broken.take("HTTP/1.1 200 OK\r\n\r\n");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, ErrorKind::BadAnswer);
    // complete() stays false, so a loop that waits for it cannot mistake the failure for a
    // finished answer.
    EXPECT_FALSE(broken.complete());
}

}  // namespace
}  // namespace vorna::http
