#pragma once
// What a shell command prints, standard output and error together, for tests that look at the
// program's work with the system's own tools (tar, unzip, ip, grep).
#include <cstdio>
#include <string>

namespace vorna::test {

inline std::string commandOutput(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        ::pclose(pipe);
    }
    return output;
}

}  // namespace vorna::test
