/*
 * Swaps the global sugarLogger for one whose writer appends lines to a vector, and puts the
 * previous pointer back on destruction. The readers work on a copy of those lines taken under the
 * writer's lock, so other threads may go on logging meanwhile. Nested captures must end in reverse
 * order of their creation.
 */
#include "support/log_capture.h"

namespace vorna::test {

class LogCapture::Writer : public LogWriter {
  public:
    void writeLine(std::string_view line) override {
        std::lock_guard guard(lock_);
        lines_.emplace_back(line);
    }
    std::vector<std::string> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

LogCapture::LogCapture()
    : writer_(std::make_shared<Writer>()),
      logger_(std::make_unique<SugarLogger>(writer_)),
      previous_(sugarLogger) {
    sugarLogger = logger_.get();
}

LogCapture::~LogCapture() {
    // Runs before the members are destroyed, so the global no longer points at logger_ when that
    // is freed.
    sugarLogger = previous_;
}

std::vector<std::string> LogCapture::lines() const {
    return writer_->lines();
}

namespace {
// Fields: time, level, caller, message (the message may itself hold tabs and line feeds).
std::pair<std::string, std::string> levelAndMessage(const std::string& line) {
    // "t\tINFO\tc\ta\tb\n" gives tabs at 1, 6 and 8, hence "INFO" and "a\tb": later tabs stay in
    // the message and one closing line feed is dropped.
    const auto first = line.find('\t');
    const auto second = line.find('\t', first + 1);
    const auto third = line.find('\t', second + 1);
    std::string message = line.substr(third + 1);
    if (!message.empty() && message.back() == '\n')
        message.pop_back();
    return {line.substr(first + 1, second - first - 1), message};
}
}  // namespace

std::vector<std::string> LogCapture::messages() const {
    std::vector<std::string> out;
    for (const auto& line : lines())
        out.push_back(levelAndMessage(line).second);
    return out;
}

std::vector<std::string> LogCapture::levelsAndMessages() const {
    std::vector<std::string> out;
    for (const auto& line : lines()) {
        auto [level, message] = levelAndMessage(line);
        out.push_back(level + "\t" + message);
    }
    return out;
}

std::string LogCapture::text() const {
    std::string all;
    for (const auto& line : lines())
        all += line;
    return all;
}

bool LogCapture::contains(std::string_view fragment) const {
    return text().find(fragment) != std::string::npos;
}

}  // namespace vorna::test
