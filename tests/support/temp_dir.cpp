/*
 * Gives tests a temporary directory that is removed with its contents, and helpers that write and
 * read whole files. Failures to create or write are reported as non-fatal test failures, so the
 * caller runs on; readFile reports nothing and returns "" for a file it cannot open.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace vorna::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // A random name that nobody holds yet, made by this process alone, readable by its owner
    // alone.
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    for (int attempt = 0; !ec && attempt < 100; ++attempt) {
        // 11 characters, 16 hex digits and the terminator take 28 of the 40 bytes.
        char name[40];
        std::snprintf(name, sizeof name, "vorna-test-%016llx",
                      static_cast<unsigned long long>(random()));
        // Returns false without an error when the directory already exists, which leads to another
        // name; a real error ends the loop through ec.
        if (fs::create_directory(base / name, ec)) {
            fs::permissions(base / name, fs::perms::owner_all, ec);
            path_ = fs::canonical(base / name, ec);
            if (ec)
                break;
            return;
        }
    }
    ADD_FAILURE() << "cannot make a temporary directory in " << base << ": " << ec.message();
}

TempDir::~TempDir() {
    // Empty when construction failed, so there is nothing to remove.
    if (path_.empty())
        return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void writeFile(const fs::path& path, const std::string& content) {
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing flushes the buffer, so the check below also sees errors that show up only then, such
    // as a full disk.
    out.close();
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string readStream(std::FILE* stream) {
    // Pending output must reach the file before rewinding. The stream has to be readable and
    // seekable, and is left at its end.
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, got);
    return text;
}

}  // namespace vorna::test
