/*
 * Checks how the pieces of one log message are joined: a blank goes between two neighbours only
 * when neither is a text. The cases are joined while the table is built, and the loop then
 * compares.
 */
#include "core/log/log_message.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorna {
namespace {

std::string join(std::initializer_list<LogPiece> pieces) {
    // The named vector keeps the pieces alive for the whole call.
    std::vector<LogPiece> list(pieces);
    return joinLogMessage(list);
}

TEST(LogMessage, JoinsValuesWithBlanksOnlyBetweenNonTexts) {
    struct Case {
        const char* name;
        std::string got;
        std::string want;
    };
    const std::vector<std::string> three{"a", "b", "c"};
    // With "n=", 1 and -2 the text takes no blank after it but the two integers get one, giving
    // "n=1 -2"; inside a list, even texts are parted by blanks.
    const Case cases[] = {
        {"one text with a percent sign", join({toLogPiece("50% done %s")}), "50% done %s"},
        {"text then error", join({toLogPiece("ztCtrl_Update->Err:"), toLogPiece(Error("boom"))}),
         "ztCtrl_Update->Err:boom"},
        {"error then text", join({toLogPiece(Error("boom")), toLogPiece("tail")}), "boomtail"},
        {"two errors", join({toLogPiece(Error("a")), toLogPiece(Error("b"))}), "a b"},
        {"list of texts", join({toLogPiece(three)}), "[a b c]"},
        {"text, integer, integer", join({toLogPiece("n="), toLogPiece(1), toLogPiece(-2)}),
         "n=1 -2"},
        {"empty list", join({toLogPiece(std::vector<std::string>{})}), "[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

}  // namespace
}  // namespace vorna
