#include "core/log/gzip_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

namespace vorna {

namespace {
std::string systemText(int code) {
    return std::error_code(code, std::generic_category()).message();
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Compresses into target; the caller removes target when this fails.
Outcome writeCompressed(std::FILE* in, const std::filesystem::path& source,
                        const std::filesystem::path& target) {
    gzFile out = gzopen(target.c_str(), "wb");
    if (out == nullptr)
        return fail("open " + target.string() + ": " + systemText(errno));
    std::vector<char> buffer(64 * 1024);
    Outcome result;
    while (result) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        if (got > 0 &&
            gzwrite(out, buffer.data(), static_cast<unsigned>(got)) != static_cast<int>(got)) {
            int code = Z_OK;
            result = fail("write " + target.string() + ": " + gzerror(out, &code));
        }
        if (got < buffer.size()) {
            if (std::ferror(in) != 0 && result)
                result = fail("read " + source.string());
            break;
        }
    }
    if (gzclose(out) != Z_OK && result)
        result = fail("close " + target.string());
    return result;
}
}  // namespace

Outcome gzipFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(source.c_str(), "rb"));
    if (!in)
        return fail("open " + source.string() + ": " + systemText(errno));
    std::error_code ec;
    const auto permissions = std::filesystem::status(source, ec).permissions();
    if (ec)
        return fail("stat " + source.string() + ": " + ec.message());

    Outcome written = writeCompressed(in.get(), source, target);
    if (written) {
        std::filesystem::permissions(target, permissions, ec);
        if (ec)
            written = fail("chmod " + target.string() + ": " + ec.message());
    }
    in.reset();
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
