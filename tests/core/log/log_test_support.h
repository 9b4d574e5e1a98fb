#pragma once
// Temporary directories, file helpers and a settable clock for the log tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace vorna {
namespace {

class LogTempDir {
  public:
    LogTempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorna-log-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~LogTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    LogTempDir(const LogTempDir&) = delete;
    LogTempDir& operator=(const LogTempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readStream(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, got);
    return text;
}

// 2024-03-03T05:03:55.123Z plus an offset.
inline std::chrono::system_clock::time_point fixedTime(std::chrono::milliseconds later = {}) {
    using namespace std::chrono;
    return sys_days(year(2024) / March / 3) + hours(5) + minutes(3) + seconds(55) +
           milliseconds(123) + later;
}

class FakeClock {
  public:
    explicit FakeClock(std::chrono::system_clock::time_point now) : now_(now) {}
    std::chrono::system_clock::time_point now() const {
        std::lock_guard guard(lock_);
        return now_;
    }
    void set(std::chrono::system_clock::time_point now) {
        std::lock_guard guard(lock_);
        now_ = now;
    }

  private:
    mutable std::mutex lock_;
    std::chrono::system_clock::time_point now_;
};

}  // namespace
}  // namespace vorna
