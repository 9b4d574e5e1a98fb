#pragma once
// The program's log destination: each line goes to the rolling log file and then to the
// console. A failed write is reported on the error stream and never reaches the caller; while
// writing keeps failing (a read-only working directory, say) the report comes once and then at
// most once a minute, so the error stream is not flooded.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/log/logger.h"
#include "core/log/rolling_file.h"

namespace vorna {

class FileConsoleWriter : public LogWriter {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::minutes reportInterval{1};

    // console and errors are standard output and standard error in the program; clock paces
    // the failure reports.
    FileConsoleWriter(
        std::shared_ptr<RollingFile> file, std::FILE* console, std::FILE* errors,
        Clock clock = [] { return std::chrono::steady_clock::now(); });

    // File first, then the console, which gets the line whether the file took it or not.
    void writeLine(std::string_view line) override;
    // Every line was handed over when writeLine returned: nothing is left to write.
    void flush() override;

  private:
    void reportWriteError(const Error& error);

    std::shared_ptr<RollingFile> file_;
    std::FILE* console_;
    std::FILE* errors_;
    Clock clock_;
    // Since the last write that worked: when the last report went out, and how many failures
    // have gone unreported since.
    std::optional<std::chrono::steady_clock::time_point> lastReport_;
    uint64_t unreported_ = 0;
};

}  // namespace vorna
