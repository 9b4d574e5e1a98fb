#pragma once
// The service's port and token files, read as the program reads them, for the bench clients.
#include <fstream>
#include <string>

namespace bench {

// The first line of the file at path, without the blanks and carriage return at its end;
// empty when it cannot be read.
inline std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

}  // namespace bench
