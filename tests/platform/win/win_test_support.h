#pragma once
// Helpers of the Windows platform tests: the child program built beside them, the PATH they
// start from and the lines a command printed.
#include <filesystem>
#include <string>
#include <vector>

namespace vorna::test {

// test_helper.exe, built beside the running test program.
std::filesystem::path helperProgram();

// A copy of test_helper.exe under name in directory (made if missing).
std::filesystem::path copyHelper(const std::filesystem::path& directory, const std::string& name);

// The PATH this process started with.
std::string startingPath();

// The lines of a command's output without their "\r\n" and trailing blanks; cmd.exe keeps the
// blank in front of a redirection.
std::vector<std::string> linesOf(const std::string& output);

}  // namespace vorna::test
