/*
 * Replaces a file with a gzip-compressed copy. gzipFile opens both ends, lets compressStream pump
 * the data through zlib in chunks, and then copies the permissions. The source is deleted only
 * after all of that has succeeded, so a failure on the way leaves it in place.
 */
#include "core/log/gzip_file.h"

#include <zlib.h>

#include <fstream>
#include <system_error>
#include <vector>

namespace vorna {

namespace {

// Streams in through deflate with a gzip wrapper (default level) into out.
Outcome compressStream(std::ifstream& in, std::ofstream& out, const std::filesystem::path& source,
                       const std::filesystem::path& target) {
    // Zeroing leaves the allocator hooks null, which tells zlib to use its own.
    z_stream zs{};
    // 15 + 16: the largest window, with a gzip header and trailer instead of zlib's.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return fail("gzip: cannot start the compressor");
    }
    std::vector<char> input(64 * 1024);
    std::vector<unsigned char> output(64 * 1024);
    Outcome result;
    int flush = Z_NO_FLUSH;
    while (result && flush != Z_FINISH) {
        // A short last read sets the fail and end flags but not bad, and gcount tells how much
        // arrived. A file of 150000 bytes comes as 65536, 65536 and 18928, the last with Z_FINISH.
        // An empty file goes straight to Z_FINISH with no input and still yields a valid archive.
        in.read(input.data(), static_cast<std::streamsize>(input.size()));
        if (in.bad()) {
            result = fail("read " + source.string() + ": read error");
            break;
        }
        zs.next_in = reinterpret_cast<Bytef*>(input.data());
        zs.avail_in = static_cast<uInt>(in.gcount());
        flush = in.eof() ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may hold more, so it is called again with the same
        // flush mode. Space left over means this chunk's input is used up, and only then may the
        // input buffer be refilled.
        do {
            zs.next_out = output.data();
            zs.avail_out = static_cast<uInt>(output.size());
            // Z_BUF_ERROR is not a failure: it only says that no progress was possible, as when
            // the previous call exactly filled the buffer.
            if (deflate(&zs, flush) == Z_STREAM_ERROR) {
                result = fail("gzip: compressor failed");
                break;
            }
            out.write(reinterpret_cast<const char*>(output.data()),
                      static_cast<std::streamsize>(output.size() - zs.avail_out));
            if (!out) {
                result = fail("write " + target.string() + ": write error");
                break;
            }
        } while (zs.avail_out == 0);
    }
    // Errors inside the loop break out instead of returning, so zlib's state is released on those
    // paths too.
    deflateEnd(&zs);
    return result;
}

}  // namespace

Outcome gzipFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::error_code ec;
    const auto permissions = std::filesystem::status(source, ec).permissions();
    if (ec)
        return fail("stat " + source.string() + ": " + ec.message());
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return fail("open " + source.string() + ": cannot open the file");

    Outcome written;
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out)
            return fail("open " + target.string() + ": cannot create the file");
        written = compressStream(in, out, source, target);
        // Closing writes out what the stream still buffers, so a full disk may show only here; the
        // state is tested afterwards for that reason.
        out.close();
        if (written && !out)
            written = fail("close " + target.string() + ": write error");
    }
    if (written) {
        std::filesystem::permissions(target, permissions, ec);
        if (ec)
            written = fail("chmod " + target.string() + ": " + ec.message());
    }
    // Closed before the removal below, since some platforms refuse to delete an open file.
    in.close();
    if (!written) {
        // A partial archive is removed; whatever blocked the name (a directory) is left alone.
        if (std::filesystem::is_regular_file(target, ec))
            std::filesystem::remove(target, ec);
        return written;
    }
    std::filesystem::remove(source, ec);
    // The finished archive stays when the source cannot be removed, so both files then exist.
    if (ec)
        return fail("remove " + source.string() + ": " + ec.message());
    return {};
}

}  // namespace vorna
