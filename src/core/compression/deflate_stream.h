#pragma once
// zlib's deflate and inflate as streams of pieces: the log's backups are gzip files, the
// support bundle a gzip-compressed tar or a zip of deflated entries.
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/error.h"

namespace vorna {

// Receives output piece by piece; an error stops the stream with it.
using ByteSink = std::function<Outcome(std::string_view piece)>;

enum class DeflateWrapper {
    Gzip,  // gzip's header and trailer (a .gz file)
    Raw,   // bare deflate data (a zip entry)
};

// Compresses what is written into out, at zlib's default level.
class DeflateStream {
  public:
    DeflateStream(DeflateWrapper wrapper, ByteSink out);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    Outcome write(std::string_view piece);
    // Writes the rest and the wrapper's end; nothing may be written afterwards.
    Outcome finish();

  private:
    Outcome run(std::string_view piece, int flush);

    std::unique_ptr<z_stream> stream_;  // zlib keeps its address: never moved
    bool started_ = false;
    ByteSink out_;
};

// Decompresses a stream of the wrapper written into it piece by piece, handing the bytes to
// out.
class InflateStream {
  public:
    InflateStream(DeflateWrapper wrapper, ByteSink out);
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    // Fails on data that is not of the wrapper's form or is damaged.
    Outcome write(std::string_view piece);
    // Fails when the stream stopped short of its end.
    Outcome finish();

  private:
    std::unique_ptr<z_stream> stream_;
    bool started_ = false;
    bool ended_ = false;
    ByteSink out_;
};

// The CRC-32 of zip and gzip, continued over piece.
uint32_t crc32Over(uint32_t crc, std::string_view piece);

}  // namespace vorna
