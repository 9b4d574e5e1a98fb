#pragma once
// Temporary directories and whole-file helpers for tests: real files, never the user's own.
#include <cstdio>
#include <filesystem>
#include <string>

namespace vorna::test {

// A new, empty directory under the system's temporary folder (its real path, links
// resolved), removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Writes content as the whole file, making missing parent directories; a failure fails the
// test that asked for it.
void writeFile(const std::filesystem::path& path, const std::string& content);

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Makes a named pipe (FIFO) at path; false where it cannot be made, as on Windows, whose named
// pipes live outside the file system.
bool makeNamedPipe(const std::filesystem::path& path);

// Everything written so far to a stream opened with std::tmpfile(), from its start.
std::string readStream(std::FILE* stream);

}  // namespace vorna::test
