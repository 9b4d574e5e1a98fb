#pragma once
// Reading a file whole, byte for byte. Only a regular file is read, and only up to a bound that
// suits what it holds, so a link to an endless device or a pipe cannot hold or flood the
// program. Error texts name the file, never its content (the service's token file is read this
// way).
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/error.h"
#include "platform/platform.h"

namespace vorna {

// Bounds of the files read whole: small key files hold a line, the saved networks and the
// planet grow with use but stay far below these.
inline constexpr uint64_t smallFileLimit = 64 * 1024;
inline constexpr uint64_t documentFileLimit = 64ull * 1024 * 1024;

inline Result<std::string> readWholeFile(const std::filesystem::path& path, uint64_t maxBytes) {
    std::string content;
    auto read = platform::readRegularFile(path, maxBytes, [&content](std::string_view piece) {
        content.append(piece);
        return Outcome{};
    });
    if (!read)
        return std::unexpected(read.error());
    return content;
}

}  // namespace vorna
