/*
 * Streams text through a Redactor into a collecting sink and compares the result with the same
 * text whose secrets are replaced by asterisks of equal length. The main test repeats this for
 * each piece size, because a secret may be split between two writes. Output is complete only after
 * finish().
 */
#include "core/bundle/redactor.h"

#include <gtest/gtest.h>

namespace vorna {
namespace {

// 24 characters long, which masked24 below must match.
constexpr const char* secretToken = "p4ek8cii5z7him4cgxniwtxk";

// The text written in pieces cut at every place, for each way of cutting it.
std::string maskedInPieces(const std::string& text, size_t pieceSize,
                           std::vector<std::string> secrets, size_t* count = nullptr) {
    std::string out;
    Redactor redactor(std::move(secrets), [&out](std::string_view piece) {
        out.append(piece);
        return Outcome{};
    });
    for (size_t at = 0; at < text.size(); at += pieceSize)
        EXPECT_TRUE(redactor.write(std::string_view(text).substr(at, pieceSize)));
    // The end of the text may look like the start of a secret until finish() says that nothing
    // follows.
    EXPECT_TRUE(redactor.finish());
    if (count != nullptr)
        *count = redactor.masked();
    return out;
}

TEST(Redactor, MasksEverySecretWhereverThePiecesSplitItAndKeepsTheSize) {
    const std::string text = std::string("auth=") + secretToken + "&x " + secretToken +
                             secretToken + " end " + "fallback-7 tail";
    const std::string masked24(24, '*');
    const std::string expected =
        "auth=" + masked24 + "&x " + masked24 + masked24 + " end " + std::string(10, '*') + " tail";
    // The last sizes pass the whole text in one write.
    for (size_t pieceSize = 1; pieceSize <= text.size() + 1; ++pieceSize) {
        size_t count = 0;
        // The empty secret has to match nothing; it must not add to the count either.
        EXPECT_EQ(maskedInPieces(text, pieceSize, {secretToken, "", "fallback-7"}, &count),
                  expected)
            << "pieces of " << pieceSize;
        // Three tokens, two of them back to back, and one "fallback-7".
        EXPECT_EQ(count, 4u);
    }
}

TEST(Redactor, WithoutSecretsTheTextPassesUnchanged) {
    const std::string text = "nothing secret here, 网络 ünï";
    for (const size_t pieceSize : {1u, 5u, 100u})
        EXPECT_EQ(maskedInPieces(text, pieceSize, {"", ""}), text);
    EXPECT_EQ(maskedInPieces(text, 3, {"not in it"}), text);
}

TEST(Redactor, AFailingSinkStopsIt) {
    Redactor redactor({"abc"}, [](std::string_view) { return Outcome(fail("disk full")); });
    // Ten bytes against a three-byte secret: at most the last two could begin a match, so write()
    // itself has to reach the sink and return its error.
    Outcome first = redactor.write("0123456789");
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().text, "disk full");
}

}  // namespace
}  // namespace vorna
