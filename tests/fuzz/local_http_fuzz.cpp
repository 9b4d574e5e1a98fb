// What the local API client reads from outside: the service's answer, fed to the answer parser
// in pieces the input chooses, and the same bytes as the URL that the port file ends up in.
// The parser may refuse anything, but never crash, hang, read out of bounds, leak, hold a body
// over its limit, or keep more than answerHeadLimit bytes unused without refusing them.
//
// The first byte chooses the limit (bit 0: 64 bytes) and whether the body is received straight
// into its string (bit 2); the second the size of the pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/http/answer_parser.h"
#include "core/http/local_url.h"

namespace {

void readAnswer(std::string_view answer, uint8_t options, size_t pieceSize) {
    const uint64_t limit = (options & 1) != 0 ? 64 : 1 << 20;
    const bool direct = (options & 4) != 0;
    vorna::http::AnswerParser parser(limit);
    std::string held;
    size_t at = 0;
    while (!parser.complete()) {
        if (at == answer.size()) {
            (void)parser.closed();
            return;
        }
        if (const size_t room = direct && held.empty() ? parser.directRoom() : 0; room > 0) {
            const size_t count = std::min({room, pieceSize, answer.size() - at});
            parser.body().append(answer.substr(at, count));
            parser.receivedIntoBody(count);
            at += count;
        } else {
            const size_t count = std::min(pieceSize, answer.size() - at);
            held.append(answer.substr(at, count));
            at += count;
            const auto used = parser.take(held);
            if (!used)
                return;
            if (*used > held.size())
                __builtin_trap();
            held.erase(0, *used);
            if (held.size() > vorna::http::answerHeadLimit)
                __builtin_trap();
        }
        if (parser.body().size() > limit)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const std::string_view answer(reinterpret_cast<const char*>(data) + 2, size - 2);
    readAnswer(answer, data[0], 1 + data[1] % 32);
    readAnswer(answer, data[0], answer.size() + 1);
    if (const auto url = vorna::http::parseLocalUrl(answer)) {
        if (url->authority.data() < answer.data() ||
            url->target.data() + url->target.size() > answer.data() + answer.size()) {
            __builtin_trap();
        }
    }
    return 0;
}
