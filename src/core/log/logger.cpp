/*
 * Joins the pieces of a log call, encodes them as one line and hands it to the writer. Until the
 * logger is set, calls end before any joining is done.
 */
#include "core/log/logger.h"

#include <chrono>

#include "core/log/line_encoder.h"

namespace vorna {

SugarLogger* sugarLogger = nullptr;

SugarLogger::SugarLogger(std::shared_ptr<LogWriter> writer, LineEncoder encoder)
    : writer_(std::move(writer)), encoder_(std::move(encoder)) {}

void SugarLogger::log(LogLevel level, const std::source_location& where, std::string_view message) {
    const std::string line = encoder_(std::chrono::system_clock::now(), level,
                                      callerField(where.file_name(), where.line()), message);
    // Taken after encoding, so threads wait only for the write; lines may land slightly out of
    // timestamp order.
    std::lock_guard guard(lineLock_);
    writer_->writeLine(line);
}

void SugarLogger::flush() {
    std::lock_guard guard(lineLock_);
    writer_->flush();
}

namespace detail {
void logPieces(LogLevel level, const std::source_location& where,
               std::span<const LogPiece> pieces) {
    if (sugarLogger == nullptr)
        return;
    sugarLogger->log(level, where, joinLogMessage(pieces));
}
}  // namespace detail

}  // namespace vorna
