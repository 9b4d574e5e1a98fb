#pragma once
// The file a download streams into: created or truncated when the body is wanted, written
// piece by piece, closed on every way out.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/error.h"

namespace vorna {

class DownloadFile {
  public:
    explicit DownloadFile(std::filesystem::path path) : path_(std::move(path)) {}

    // Creates the file or empties it (an ordinary file the user may read and write).
    Outcome open();
    Outcome write(std::string_view piece);
    // Writes out what is buffered and closes; a failure here means the file is incomplete.
    Outcome close();

    const std::filesystem::path& path() const { return path_; }
    uint64_t size() const { return size_; }

  private:
    std::filesystem::path path_;
    std::ofstream out_;
    uint64_t size_ = 0;
};

}  // namespace vorna
