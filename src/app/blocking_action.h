#pragma once
// An action that holds up its own window: the window ignores input while the slow part runs
// on a worker, then the finish runs on the GUI thread and the window takes input again. The
// other windows and the tray stay responsive meanwhile.
#include <QWidget>
#include <functional>
#include <utility>

#include "app/ui_thread.h"
#include "app/worker_set.h"

namespace vorna {

// window must outlive workers (its owner joins them before it goes).
inline void runBlockingAction(QWidget* window, WorkerSet& workers, std::function<void()> slow,
                              std::function<void()> finish) {
    window->setEnabled(false);
    workers.start([window, slow = std::move(slow), finish = std::move(finish)]() mutable {
        slow();
        postToUi(window, [window, finish = std::move(finish)] {
            finish();
            window->setEnabled(true);
        });
    });
}

}  // namespace vorna
