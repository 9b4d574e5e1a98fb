// Start-up of the process-wide logger.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/directories.h"
#include "core/log/file_console_writer.h"
#include "core/log/line_encoder.h"
#include "core/log/logger.h"
#include "core/log/rolling_file.h"

namespace vorna {

namespace fs = std::filesystem;

std::shared_ptr<LogWriter> getLogWriter() {
    const ProgramLayout& layout = programLayout();
    RollingFileOptions options;
    options.path = logFilePathFor(layout);
    if (layout.files == FilesPlace::UserState) {
        // The log names the user's networks: its folder in the user's state folder is theirs
        // alone. A failure shows at the first line the rolling file cannot write.
        (void)createDirectories(options.path.parent_path().parent_path(), fs::perms(0700));
    }
    return std::make_shared<FileConsoleWriter>(std::make_shared<RollingFile>(std::move(options)),
                                               stdout, stderr);
}

LineEncoder getEncoder() {
    return encodeLogLine;
}

void InitLogger() {
    // Lives until the process ends: log calls may come from any thread up to the last moment.
    static SugarLogger* const logger = new SugarLogger(getLogWriter(), getEncoder());
    sugarLogger = logger;
    LogInfo("InitLogger()");
}

void removePreviousLogFile(const std::filesystem::path& path, std::FILE* console) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return;
    std::filesystem::remove(path, ec);
    if (ec) {
        const std::string line =
            "Error deleting file: " + path.string() + " " + ec.message() + "\n";
        std::fwrite(line.data(), 1, line.size(), console);
        std::fflush(console);
    }
}

}  // namespace vorna
