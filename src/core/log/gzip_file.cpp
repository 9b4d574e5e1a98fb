/*
 * Replaces a file by its gzip-compressed copy. gzipFile feeds the source block by block through
 * compressStream, whose compressor hands its output to a callback that writes the target. The
 * source is deleted last, once the target is closed and carries the source's permissions, so an
 * earlier failure leaves the source in place. If only that deletion fails, both files remain and
 * an error is returned.
 */
#include "core/log/gzip_file.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "core/compression/deflate_stream.h"

namespace vorna {

namespace {

// Streams in through deflate with a gzip wrapper (default level) into out.
Outcome compressStream(std::ifstream& in, std::ofstream& out, const std::filesystem::path& source,
                       const std::filesystem::path& target) {
    DeflateStream gzip(DeflateWrapper::Gzip, [&out, &target](std::string_view piece) -> Outcome {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (!out)
            return fail("write " + target.string() + ": write error");
        return {};
    });
    std::vector<char> input(64 * 1024);
    // A short last read sets eof and fail together, so gcount tells how much to compress: 100,000
    // bytes arrive as 65,536 and then 34,464.
    while (!in.eof()) {
        in.read(input.data(), static_cast<std::streamsize>(input.size()));
        if (in.bad())
            return fail("read " + source.string() + ": read error");
        if (Outcome written = gzip.write({input.data(), static_cast<size_t>(in.gcount())});
            !written)
            return written;
    }
    return gzip.finish();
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
        // Closing flushes what the stream still buffers, so a full disk may show up only here; an
        // earlier error takes precedence.
        out.close();
        if (written && !out)
            written = fail("close " + target.string() + ": write error");
    }
    if (written) {
        std::filesystem::permissions(target, permissions, ec);
        if (ec)
            written = fail("chmod " + target.string() + ": " + ec.message());
    }
    // Windows refuses to delete a file that this stream still holds open.
    in.close();
    if (!written) {
        // A partial archive is removed; whatever blocked the name (a directory) is left alone.
        if (std::filesystem::is_regular_file(target, ec))
            std::filesystem::remove(target, ec);
        return written;
    }
    std::filesystem::remove(source, ec);
    if (ec)
        return fail("remove " + source.string() + ": " + ec.message());
    return {};
}

}  // namespace vorna
