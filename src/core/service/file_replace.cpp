#include "core/service/file_replace.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <system_error>

#include "core/directories.h"
#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// Has to agree with the %016llx in temporaryPathBeside, or isOurTemporaryName no longer recognises
// the names made there.
constexpr size_t temporaryHexDigits = 16;
constexpr std::string_view temporaryExtension = ".tmp";

}  // namespace

// A name beside target that no other writer (another instance of the program) will pick.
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
    // A dot, 16 digits, the 4 characters of the extension and the closing null take 22 of the 32
    // bytes.
    std::snprintf(suffix, sizeof suffix, ".%016llx%s", static_cast<unsigned long long>(generator()),
                  temporaryExtension.data());
    fs::path temporary = target;
    // += adds to the file name without a separator, so the temporary stays in the target's folder.
    // A hard link needs both names on one file system.
    temporary += suffix;
    return temporary;
}

Outcome replacePrivateFile(const fs::path& target, std::string_view content) {
    const fs::path temporary = temporaryPathBeside(target);
    if (auto written =
            platform::writeNewFile(temporary, content, {.userOnly = true, .durable = true});
        !written)
        return written;
    if (auto replaced = platform::replaceFile(temporary, target); !replaced) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return replaced;
    }
    return {};
}

namespace {

// Writes content into a new file at temporary, with no more permission bits than mode.
Outcome writeTemporaryFile(const fs::path& temporary, std::string_view content, fs::perms mode) {
    const auto discard = [&temporary](std::string text) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return fail(std::move(text));
    };
    // Made here and nowhere else: a file of that name that appeared meanwhile is never written.
    if (auto written = platform::writeNewFile(temporary, content); !written)
        return written;
    std::error_code error;
    // Bits are only taken away, never added: a file created as 0600 stays 0600 under a mode of
    // 0644, while one created as 0664 becomes 0644.
    const fs::perms given = fs::status(temporary, error).permissions();
    if (!error)
        fs::permissions(temporary, given & mode, fs::perm_options::replace, error);
    if (error)
        return discard("chmod " + temporary.string() + ": " + error.message());
    return {};
}

// For the target "a.json" a match has 6 + 1 + 16 + 4 = 27 characters. The length is compared
// first, which keeps the index of the dot in range. Capital digits are refused because %llx writes
// small ones.
bool isOurTemporaryName(std::string_view name, std::string_view targetName) {
    if (name.size() != targetName.size() + 1 + temporaryHexDigits + temporaryExtension.size() ||
        !name.starts_with(targetName) || name[targetName.size()] != '.' ||
        !name.ends_with(temporaryExtension)) {
        return false;
    }
    for (const char c : name.substr(targetName.size() + 1, temporaryHexDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

void removeStaleBeside(const fs::path& target, fs::file_time_type cutoff) {
    const std::string targetName = target.filename().string();
    std::error_code error;
    // A bare file name has an empty parent path, which cannot be opened as a folder.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // An error while opening or advancing ends the scan quietly; cleaning up is no condition for
    // the caller's work.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!isOurTemporaryName(it->path().filename().string(), targetName) ||
            !it->is_regular_file(ignored) || it->is_symlink(ignored)) {
            continue;
        }
        const auto written = fs::last_write_time(it->path(), ignored);
        // A younger file may belong to a writer still at work, and one whose time cannot be read
        // is kept as well.
        if (!ignored && written < cutoff)
            fs::remove(it->path(), ignored);
    }
}

}  // namespace

// Gives true when this call put the file in place and false when the link found the name taken.
Result<bool> createFileWithContent(const fs::path& target, std::string_view content) {
    if (const fs::path folder = target.parent_path(); !folder.empty()) {
        if (const std::error_code made = createDirectories(folder, fs::perms(0755)); made)
            return fail("mkdir " + folder.string() + ": " + made.message(),
                        errnoKind(made.value()));
    }
    const fs::path temporary = temporaryPathBeside(target);
    if (auto written = writeTemporaryFile(temporary, content, fs::perms(0644)); !written)
        return std::unexpected(written.error());

    // A hard link puts the finished file under its name only if nothing is there: an instance
    // that created the file meanwhile keeps what it wrote.
    std::error_code error;
    fs::create_hard_link(temporary, target, error);
    if (error && error != std::errc::file_exists) {
        // A file system without hard links: the rename is the best there is.
        error.clear();
        if (auto moved = platform::replaceFile(temporary, target); !moved) {
            fs::remove(temporary, error);
            return std::unexpected(moved.error());
        }
        return true;
    }
    // Noted before the removal reuses the error code. After a successful link both names lead to
    // the same file, so dropping the temporary name leaves the target whole.
    const bool created = !error;
    fs::remove(temporary, error);
    return created;
}

void removeStaleTemporaries(const fs::path& target, std::chrono::seconds maxAge) {
    // With a maxAge of 3600 seconds, only temporaries last written more than an hour ago are
    // removed.
    const auto cutoff = fs::file_time_type::clock::now() - maxAge;
    removeStaleBeside(target, cutoff);
    // Updates write beside the file a symbolic link points to.
    std::error_code error;
    if (fs::is_symlink(target, error)) {
        const fs::path real = fs::canonical(target, error);
        if (!error && real.parent_path() != target.parent_path())
            removeStaleBeside(real, cutoff);
    }
}

Outcome replaceFileContent(const fs::path& target, std::string_view content,
                           const ReplaceStep& replace) {
    std::error_code error;
    fs::path real = target;
    // Resolved first, so that the linked file gets the new content and the link itself remains a
    // link.
    if (fs::is_symlink(target, error)) {
        real = fs::canonical(target, error);
        if (error)
            return fail("resolve " + target.string() + ": " + error.message(),
                        errnoKind(error.value()));
    }
    // Read before anything is written: a missing target or a folder fails here, and the
    // permissions are needed for the temporary later.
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
    if (auto written = writeTemporaryFile(temporary, content, fs::perms::all); !written)
        return written;
    // Set before the replacement, so the new file does not appear under the target's name with
    // other permissions.
    fs::permissions(temporary, status.permissions(), fs::perm_options::replace, error);
    if (error)
        return discard("chmod " + temporary.string() + ": " + error.message());

    // The step is a parameter, so a caller can put another in its place; the overload below passes
    // the platform's.
    if (auto replaced = replace(temporary, real); !replaced)
        return discard(replaced.error().text);
    return {};
}

Outcome replaceFileContent(const fs::path& target, std::string_view content) {
    return replaceFileContent(target, content, platform::replaceFile);
}

}  // namespace vorna
