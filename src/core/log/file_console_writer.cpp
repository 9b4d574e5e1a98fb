#include "core/log/file_console_writer.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

#include "core/log/line_encoder.h"

namespace vorna {

FileConsoleWriter::FileConsoleWriter(std::shared_ptr<RollingFile> file, std::FILE* console,
                                     std::FILE* errors, Clock clock)
    : file_(std::move(file)), console_(console), errors_(errors), clock_(std::move(clock)) {}

void FileConsoleWriter::writeLine(std::string_view line) {
    // The console gets the line also when the file refuses it: a full disk or a read-only
    // working folder must not silence the program's last witness.
    const Outcome written = file_->write(line);
    const bool complete = std::fwrite(line.data(), 1, line.size(), console_) == line.size();
    const bool flushed = std::fflush(console_) == 0;
    const int code = errno;
    if (!written)
        reportWriteError(written.error());
    if (!complete || !flushed) {
        std::clearerr(console_);
        reportWriteError(Error("write to standard output: " + errnoText(code)));
    }
    if (!written || !complete || !flushed)
        return;
    // Writing works (again): the next failure is news and is reported at once.
    lastReport_.reset();
    unreported_ = 0;
}

void FileConsoleWriter::flush() {
    std::fflush(console_);
}

void FileConsoleWriter::reportWriteError(const Error& error) {
    const auto now = clock_();
    // With failures at 0, 10, 20 and 61 seconds, the first is reported, the next two are counted,
    // and the last report adds "(2 more since the last report)".
    if (lastReport_ && now - *lastReport_ < reportInterval) {
        ++unreported_;
        return;
    }
    std::string report =
        rfc3339Local(std::chrono::system_clock::now()) + " write error: " + error.text;
    if (unreported_ > 0)
        report += " (" + std::to_string(unreported_) + " more since the last report)";
    report += "\n";
    lastReport_ = now;
    unreported_ = 0;
    std::fwrite(report.data(), 1, report.size(), errors_);
    std::fflush(errors_);
}

}  // namespace vorna
