#pragma once
// Installs a logger that keeps its lines in memory for the life of the object.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/log/logger.h"

namespace vorna::test {

class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whole lines as written, each ending in "\n".
    std::vector<std::string> lines() const;
    // The message fields, in order.
    std::vector<std::string> messages() const;
    // "INFO" or "ERROR" and the message of each line, as "INFO\tmessage".
    std::vector<std::string> levelsAndMessages() const;
    // Everything written, concatenated.
    std::string text() const;
    bool contains(std::string_view fragment) const;

  private:
    class Writer;
    std::shared_ptr<Writer> writer_;
    std::unique_ptr<SugarLogger> logger_;
    SugarLogger* previous_;
};

}  // namespace vorna::test
