/*
 * Wraps zlib's z_stream so that data of any length can be pushed through in pieces, with the
 * output handed to a sink as it appears. A constructor cannot return an error, so each one notes
 * whether zlib started, and the first attempt to use the stream reports it. Compression needs
 * finish() after the last write, since zlib holds data back until then. Decompression hands out
 * all it can in each write, and its finish() only checks that the stream's end was seen.
 */
#include "core/compression/deflate_stream.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vorna {

namespace {

constexpr size_t outputBytes = 64 * 1024;

// zlib counts in uInt: a piece larger than that goes in several steps.
constexpr size_t largestStep = 1u << 30;

}  // namespace

DeflateStream::DeflateStream(DeflateWrapper wrapper, ByteSink out)
    : stream_(std::make_unique<z_stream>()), out_(std::move(out)) {
    // 15: the largest window; + 16 asks for gzip's wrapper, negative for none at all.
    const int windowBits = wrapper == DeflateWrapper::Gzip ? 15 + 16 : -15;
    started_ = deflateInit2(stream_.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8,
                            Z_DEFAULT_STRATEGY) == Z_OK;
}

DeflateStream::~DeflateStream() {
    // zlib's state exists only after a successful start; there is nothing to free otherwise.
    if (started_)
        deflateEnd(stream_.get());
}

Outcome DeflateStream::write(std::string_view piece) {
    while (piece.size() > largestStep) {
        if (Outcome done = run(piece.substr(0, largestStep), Z_NO_FLUSH); !done)
            return done;
        piece.remove_prefix(largestStep);
    }
    // The last piece may be empty, which is harmless: deflate then has nothing to do and run does
    // not take that for an error.
    return run(piece, Z_NO_FLUSH);
}

Outcome DeflateStream::finish() {
    return run({}, Z_FINISH);
}

Outcome DeflateStream::run(std::string_view piece, int flush) {
    if (!started_)
        return fail("deflate: cannot start the compressor");
    std::vector<unsigned char> output(outputBytes);
    // zlib's interface lacks the const, but it only reads the input. The null pointer of an empty
    // piece is allowed because avail_in is 0.
    stream_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    stream_->avail_in = static_cast<uInt>(piece.size());
    // A completely filled buffer may mean that more output is waiting, so another round follows.
    // Room left over means that zlib has taken all the input and, with Z_FINISH, written the end.
    do {
        stream_->next_out = output.data();
        stream_->avail_out = static_cast<uInt>(output.size());
        // Z_BUF_ERROR is let through: it only says that no progress was possible, as after a round
        // that filled the buffer exactly.
        if (deflate(stream_.get(), flush) == Z_STREAM_ERROR)
            return fail("deflate: the compressor failed");
        const size_t made = output.size() - stream_->avail_out;
        if (made > 0) {
            if (Outcome sent = out_({reinterpret_cast<const char*>(output.data()), made}); !sent)
                return sent;
        }
    } while (stream_->avail_out == 0);
    return {};
}

InflateStream::InflateStream(DeflateWrapper wrapper, ByteSink out)
    : stream_(std::make_unique<z_stream>()), out_(std::move(out)) {
    started_ = inflateInit2(stream_.get(), wrapper == DeflateWrapper::Gzip ? 15 + 16 : -15) == Z_OK;
}

InflateStream::~InflateStream() {
    if (started_)
        inflateEnd(stream_.get());
}

Outcome InflateStream::write(std::string_view piece) {
    if (!started_)
        return fail("inflate: cannot start the decompressor");
    std::vector<unsigned char> output(outputBytes);
    while (!piece.empty()) {
        // Reached by a later write once the stream has ended; an empty piece still passes. A
        // second gzip member counts as data after the end too.
        if (ended_)
            return fail("inflate: data after the end of the stream");
        const size_t step = std::min(piece.size(), largestStep);
        stream_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        stream_->avail_in = static_cast<uInt>(step);
        do {
            stream_->next_out = output.data();
            stream_->avail_out = static_cast<uInt>(output.size());
            const int state = inflate(stream_.get(), Z_NO_FLUSH);
            if (state != Z_OK && state != Z_STREAM_END && state != Z_BUF_ERROR)
                return fail("inflate: damaged data");
            const size_t made = output.size() - stream_->avail_out;
            if (made > 0) {
                if (Outcome sent = out_({reinterpret_cast<const char*>(output.data()), made});
                    !sent)
                    return sent;
            }
            if (state == Z_STREAM_END) {
                ended_ = true;
                break;
            }
            if (state == Z_BUF_ERROR)
                break;  // all input taken and all output given
        } while (stream_->avail_in > 0 || stream_->avail_out == 0);
        const size_t used = step - stream_->avail_in;
        // Without progress the outer loop would go round forever on the same bytes.
        if (used == 0 && !ended_)
            return fail("inflate: damaged data");
        piece.remove_prefix(used);
        if (ended_ && !piece.empty())
            return fail("inflate: data after the end of the stream");
    }
    return {};
}

// Fails also when nothing was ever written, as an empty input holds no complete stream.
Outcome InflateStream::finish() {
    if (!ended_)
        return fail("inflate: the data ends before the stream does");
    return {};
}

// Start with 0 and pass each result on: "ab" and then "c" give the same value as "abc" at once. An
// empty piece leaves crc as it was; zlib is not called for it, since a null pointer would make it
// return the starting value instead.
uint32_t crc32Over(uint32_t crc, std::string_view piece) {
    while (!piece.empty()) {
        const size_t step = std::min(piece.size(), largestStep);
        crc = static_cast<uint32_t>(
            crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(step)));
        piece.remove_prefix(step);
    }
    return crc;
}

}  // namespace vorna
