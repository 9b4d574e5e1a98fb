/*
 * Compresses text with DeflateStream and inflates it with InflateStream, cutting the input into
 * pieces of many sizes on both sides. Both classes push their output into a sink and need finish()
 * after the last write, which is also where a cut stream can be noticed. The remaining tests feed
 * damaged gzip data and check the CRC against known values.
 */
#include "core/compression/deflate_stream.h"

#include <gtest/gtest.h>

namespace vorna {
namespace {

std::string compressed(DeflateWrapper wrapper, const std::string& text, size_t pieceSize) {
    std::string out;
    DeflateStream deflate(wrapper, [&out](std::string_view piece) {
        out.append(piece);
        return Outcome{};
    });
    // Empty text causes no write at all, so finish() alone has to produce a valid stream.
    for (size_t at = 0; at < text.size(); at += pieceSize)
        EXPECT_TRUE(deflate.write(std::string_view(text).substr(at, pieceSize)));
    EXPECT_TRUE(deflate.finish());
    return out;
}

// Gives the first error, whether write() or finish() reports it, so the callers need not know
// where damage is noticed.
Result<std::string> inflated(DeflateWrapper wrapper, const std::string& bytes, size_t pieceSize) {
    std::string out;
    InflateStream inflate(wrapper, [&out](std::string_view piece) {
        out.append(piece);
        return Outcome{};
    });
    for (size_t at = 0; at < bytes.size(); at += pieceSize) {
        if (Outcome done = inflate.write(std::string_view(bytes).substr(at, pieceSize)); !done)
            return std::unexpected(done.error());
    }
    if (Outcome done = inflate.finish(); !done)
        return std::unexpected(done.error());
    return out;
}

TEST(DeflateStream, BothWrappersComeBackWholeInAnyPieces) {
    std::string text;
    // The unsigned product wraps at 32 bits, which is well defined and gives scattered digits with
    // few repeats.
    for (int i = 0; text.size() < 200000; ++i)
        text += std::to_string(i * 2654435761u) + (i % 7 == 0 ? "\n" : " ");
    for (const DeflateWrapper wrapper : {DeflateWrapper::Gzip, DeflateWrapper::Raw}) {
        // The last size is larger than the text, so everything goes in one write.
        for (const size_t pieceSize : {1u, 4093u, 1u << 20}) {
            const std::string bytes = compressed(wrapper, text, pieceSize);
            // Digits need little more than three bits of the eight they take as text, so even
            // scattered ones shrink below half.
            EXPECT_LT(bytes.size(), text.size() / 2);
            EXPECT_EQ(inflated(wrapper, bytes, 977), text);
            // One byte at a time also splits the header and the trailer.
            EXPECT_EQ(inflated(wrapper, bytes, 1), text);
        }
        EXPECT_EQ(inflated(wrapper, compressed(wrapper, "", 1), 10), "");
    }
    // A gzip stream begins with gzip's magic bytes.
    EXPECT_TRUE(compressed(DeflateWrapper::Gzip, "x", 1).starts_with("\x1f\x8b"));
}

TEST(InflateStream, DamagedCutOrOverlongDataFails) {
    const std::string bytes = compressed(DeflateWrapper::Gzip, std::string(10000, 'z') + "end", 64);
    EXPECT_FALSE(inflated(DeflateWrapper::Gzip, "plain text, not gzip", 8));
    // gzip ends with eight bytes, the CRC and the length. Cutting five leaves the data whole and
    // the trailer incomplete.
    EXPECT_FALSE(inflated(DeflateWrapper::Gzip, bytes.substr(0, bytes.size() - 5), 8));
    // Bytes after the end of the stream are an error, not ignored.
    EXPECT_FALSE(inflated(DeflateWrapper::Gzip, bytes + "more", 8));
    std::string flipped = bytes;
    // The CRC takes the eighth to the fifth byte from the end, so the sixth lies inside it.
    flipped[flipped.size() - 6] ^= 0x55;  // the CRC
    EXPECT_FALSE(inflated(DeflateWrapper::Gzip, flipped, 8));
}

TEST(Crc32, IsTheZipAndGzipChecksum) {
    EXPECT_EQ(crc32Over(0, ""), 0u);
    EXPECT_EQ(crc32Over(0, "123456789"), 0xcbf43926u);
    // The running value goes in as the first argument, so a checksum over pieces equals the one
    // over the whole.
    EXPECT_EQ(crc32Over(crc32Over(0, "1234"), "56789"), 0xcbf43926u);
}

}  // namespace
}  // namespace vorna
