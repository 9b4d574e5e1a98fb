/*
 * Gives the Windows tests a child program to run, a PATH to search and a way to compare printed
 * lines. copyHelper() takes the program that helperProgram() finds beside the running test and
 * stores it under the name a test wants. startingPath() keeps the value of its first call, so that
 * call has to come before a test changes PATH.
 */
#include "win_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform.h"

namespace vorna::test {

std::filesystem::path helperProgram() {
    const auto self = platform::executablePath();
    if (!self) {
        // Marks the test as failed but does not stop it; copy_file() in copyHelper() then throws
        // on the empty path.
        ADD_FAILURE() << self.error().text;
        return {};
    }
    return self->parent_path() / "test_helper.exe";
}

std::filesystem::path copyHelper(const std::filesystem::path& directory, const std::string& name) {
    std::filesystem::create_directories(directory);
    const auto copy = directory / name;
    std::filesystem::copy_file(helperProgram(), copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
}

std::string startingPath() {
    static const std::string path = [] {
        const char* value = std::getenv("PATH");
        return value == nullptr ? std::string() : std::string(value);
    }();
    return path;
}

std::vector<std::string> linesOf(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final line break adds no empty line: for "a\n" start becomes 2, the size, and the loop
    // ends. Empty lines in between are kept.
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        // Takes "\r" and blanks in any mix, so "err one \r" becomes "err one".
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace vorna::test
