#pragma once
// A fixed moment and a settable clock for the log tests, with the shared file helpers.
#include <chrono>
#include <mutex>

#include "support/temp_dir.h"

namespace vorna {
namespace {

using test::readFile;
using test::readStream;
using test::writeFile;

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
