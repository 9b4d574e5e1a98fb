#pragma once
// Reading a file whole, byte for byte. Error texts name the file, never its content (the
// service's token file is read this way).
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "core/error.h"

namespace vorna {

inline Result<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return fail("read " + path.string() + ": is a directory");
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int code = errno;
        return fail("open " + path.string() + ": " + errnoText(code, "cannot open the file"),
                    errnoKind(code));
    }
    std::string content;
    char buffer[16 * 1024];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<size_t>(in.gcount()));
    }
    if (in.bad())
        return fail("read " + path.string() + ": " + errnoText(errno, "read error"));
    return content;
}

}  // namespace vorna
