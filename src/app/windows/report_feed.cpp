#include "app/windows/report_feed.h"

#include <utility>

namespace vorna {

bool ReportFeed::keep(std::shared_ptr<const ReportSnapshot> snapshot) {
    std::shared_ptr<const ReportSnapshot> before;  // let go of after the lock
    std::lock_guard guard(lock_);
    before = std::exchange(latest_, std::move(snapshot));
    return watched_;
}

std::shared_ptr<const ReportSnapshot> ReportFeed::watch() {
    std::lock_guard guard(lock_);
    watched_ = true;
    return latest_;
}

void ReportFeed::unwatch() {
    std::lock_guard guard(lock_);
    watched_ = false;
}

}  // namespace vorna
