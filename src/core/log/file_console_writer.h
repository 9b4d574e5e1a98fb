#pragma once
// The program's log destination: each line goes to the rolling log file and then to the
// console. A failed write is reported on the error stream and never reaches the caller.
#include <cstdio>
#include <memory>
#include <string_view>

#include "core/log/logger.h"
#include "core/log/rolling_file.h"

namespace vorna {

class FileConsoleWriter : public LogWriter {
  public:
    // console and errors are standard output and standard error in the program.
    FileConsoleWriter(std::shared_ptr<RollingFile> file, std::FILE* console, std::FILE* errors);

    // File first; when the file refuses the line, the console does not get it either.
    void writeLine(std::string_view line) override;
    // Every line was handed over when writeLine returned: nothing is left to write.
    void flush() override;

  private:
    void reportWriteError(const Error& error);

    std::shared_ptr<RollingFile> file_;
    std::FILE* console_;
    std::FILE* errors_;
};

}  // namespace vorna
