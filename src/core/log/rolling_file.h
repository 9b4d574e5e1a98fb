#pragma once
// The rolling log file: one file that is rotated into a timestamped backup when the next line
// would make it outgrow its maximum size, with backups pruned by count and age and compressed
// by a housekeeping thread.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "base/error.h"
#include "core/layout/program_layout.h"
#include "core/log/housekeeper.h"

namespace vorna {

struct RollingFileOptions {
    std::filesystem::path path = logFilePath;
    uint64_t maxSize = 100ull * 1024 * 1024;
    size_t maxBackups = 5;
    std::chrono::hours maxAge{30 * 24};
    bool compress = true;
    // The present moment: names backups and sets the age limit's cut-off.
    std::function<std::chrono::system_clock::time_point()> clock = [] {
        return std::chrono::system_clock::now();
    };
};

class RollingFile {
  public:
    explicit RollingFile(RollingFileOptions options = {});
    ~RollingFile();
    RollingFile(const RollingFile&) = delete;
    RollingFile& operator=(const RollingFile&) = delete;

    // Appends the line, rotating first when it would not fit. A line longer than the maximum
    // size is refused whole. A file that could not be opened is tried again at the next line.
    Outcome write(std::string_view line);

    // Blocks until requested housekeeping has run.
    void waitForHousekeeping();

  private:
    Outcome openExistingOrNew(size_t lineLength);
    Outcome openNew();
    Outcome rotate();
    void close();
    void housekeep() const;

    const RollingFileOptions options_;
    std::mutex lock_;
    std::unique_ptr<std::ofstream> file_;
    uint64_t size_ = 0;
    Housekeeper housekeeper_;  // last: stopped before the rest goes away
};

// One housekeeping pass over the backups of the log file at options.path.
void runLogHousekeeping(const RollingFileOptions& options);

}  // namespace vorna
