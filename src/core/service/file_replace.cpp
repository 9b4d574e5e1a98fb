#include "core/service/file_replace.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;

fs::path temporaryPathBeside(const fs::path& target) {
    uint64_t seed =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // the clock alone still differs between calls
    }
    std::mt19937_64 generator(seed);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                  static_cast<unsigned long long>(generator()));
    fs::path temporary = target;
    temporary += suffix;
    return temporary;
}

Outcome replaceFileContent(const fs::path& target, std::string_view content,
                           const ReplaceStep& replace) {
    std::error_code error;
    fs::path real = target;
    if (fs::is_symlink(target, error)) {
        real = fs::canonical(target, error);
        if (error)
            return fail("resolve " + target.string() + ": " + error.message(),
                        errnoKind(error.value()));
    }
    const fs::file_status status = fs::status(real, error);
    if (error)
        return fail("stat " + real.string() + ": " + error.message(), errnoKind(error.value()));
    if (!fs::is_regular_file(status))
        return fail("write " + real.string() + ": not a file");

    const fs::path temporary = temporaryPathBeside(real);
    const auto discard = [&temporary](std::string text) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return fail(std::move(text));
    };
    {
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::out | std::ios::noreplace);
        if (!out) {
            const int code = errno;
            return fail("create " + temporary.string() + ": " + errnoText(code, "cannot open"),
                        errnoKind(code));
        }
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        out.close();
        if (out.fail()) {
            const int code = errno;
            return discard("write " + temporary.string() + ": " + errnoText(code, "write failed"));
        }
    }
    fs::permissions(temporary, status.permissions(), fs::perm_options::replace, error);
    if (error)
        return discard("chmod " + temporary.string() + ": " + error.message());

    if (auto replaced = replace(temporary, real); !replaced)
        return discard(replaced.error().text);
    return {};
}

Outcome replaceFileContent(const fs::path& target, std::string_view content) {
    return replaceFileContent(target, content, platform::replaceFile);
}

}  // namespace vorna
