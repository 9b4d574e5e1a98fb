#pragma once
// The diagnostic report between the refresh thread and the info window. Making the report and
// turning it into the window's text is the largest part of a cycle, and it is worth it only
// while the window is open: each cycle leaves its snapshot here and makes the report only
// while the window is watching; the window, as it opens, makes its report at once from the
// latest cycle's snapshot, so it never shows an old one.
#include <memory>
#include <mutex>

#include "core/report/reports.h"

namespace vorna {

class ReportFeed {
  public:
    // Refresh thread: keeps the cycle's snapshot as the latest; true when the cycle is to make
    // the report (the window is watching).
    bool keep(std::shared_ptr<const ReportSnapshot> snapshot);

    // GUI thread: the window opens, and the cycles from now on make the report. The latest
    // cycle's snapshot; null before the first cycle.
    std::shared_ptr<const ReportSnapshot> watch();
    // The window closes: the cycles leave the report out.
    void unwatch();

  private:
    // One lock for both: a cycle that keeps its snapshot just after the window opened finds the
    // window watching, so it makes the report; one just before leaves the snapshot to the window.
    std::mutex lock_;
    bool watched_ = false;
    std::shared_ptr<const ReportSnapshot> latest_;
};

}  // namespace vorna
