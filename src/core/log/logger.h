#pragma once
// The process-wide logger `sugarLogger` and the call-site front-ends LogInfo and LogError.
//
//   LogInfo("ztCtrl_Update()");
//   LogError("ztCtrl_Update->netwokGet->Err:", error);
//
// Each call writes one line "time<TAB>LEVEL<TAB>dir/file.cpp:line<TAB>message\n" to the log
// file and then to standard output. The caller field is the call site in our code.
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>

#include "core/layout/program_layout.h"
#include "core/log/line_encoder.h"
#include "core/log/log_message.h"

namespace vorna {

enum class LogLevel { Info, Error };

// Where finished lines go. The program's writer sends each line to the rolling file and then
// to standard output; tests install a writer that keeps the lines in memory.
class LogWriter {
  public:
    virtual ~LogWriter() = default;
    virtual void writeLine(std::string_view line) = 0;
    virtual void flush() {}
};

class SugarLogger {
  public:
    explicit SugarLogger(std::shared_ptr<LogWriter> writer, LineEncoder encoder = encodeLogLine);

    void log(LogLevel level, const std::source_location& where, std::string_view message);
    void flush();

  private:
    std::mutex lineLock_;  // lines never interleave
    std::shared_ptr<LogWriter> writer_;
    LineEncoder encoder_;
};

// Set once by InitLogger before other threads exist; null before that, when log calls are
// dropped. Tests swap it through tests/support/log_capture.h.
extern SugarLogger* sugarLogger;

// The rolling log file (logFilePathFor(programLayout())) followed by standard output; write
// failures are reported on standard error.
std::shared_ptr<LogWriter> getLogWriter();

// The line format above.
LineEncoder getEncoder();

// Builds the rolling-file + standard-output writer, makes sugarLogger and logs "InitLogger()".
void InitLogger();

// Deletes the log file left by the previous run so that it never becomes a backup. A failed
// deletion is printed on the console as one line and start-up goes on.
void removePreviousLogFile(const std::filesystem::path& path = logFilePathFor(programLayout()),
                           std::FILE* console = stdout);

namespace detail {
void logPieces(LogLevel level, const std::source_location& where, std::span<const LogPiece> pieces);
}

// The first value of a log call. Its conversion runs at the call site, so the default
// argument records where the call was made.
struct LogFirstValue {
    template <class T>
    LogFirstValue(const T& value, std::source_location where = std::source_location::current())
        : piece(toLogPiece(value)), where(where) {}

    LogPiece piece;
    std::source_location where;
};

template <class... Rest>
void LogInfo(LogFirstValue first, const Rest&... rest) {
    const std::array<LogPiece, 1 + sizeof...(Rest)> pieces{std::move(first.piece),
                                                           toLogPiece(rest)...};
    detail::logPieces(LogLevel::Info, first.where, pieces);
}

template <class... Rest>
void LogError(LogFirstValue first, const Rest&... rest) {
    const std::array<LogPiece, 1 + sizeof...(Rest)> pieces{std::move(first.piece),
                                                           toLogPiece(rest)...};
    detail::logPieces(LogLevel::Error, first.where, pieces);
}

}  // namespace vorna
