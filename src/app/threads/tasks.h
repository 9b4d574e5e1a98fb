#pragma once
// The short-lived work of a window (join, leave, permission changes, the update check, ...).
// A window owns a Tasks: the slow part runs on a worker thread, the finish runs afterwards on
// the GUI thread, and two rules hold by construction:
// - a finish runs only while its context object still exists (it is dropped otherwise);
// - every worker ends before its owner does (the destructor waits for them).
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "app/threads/ui_thread.h"

namespace vorna {

class Tasks {
  public:
    Tasks() = default;
    ~Tasks();
    Tasks(const Tasks&) = delete;
    Tasks& operator=(const Tasks&) = delete;

    // Runs work on a worker thread and returns at once. When work has returned, finish runs on
    // the GUI thread with work's result (or with nothing when work returns nothing), unless
    // context is gone by then. Call on the GUI thread (context is looked at there only).
    template <class Work, class Finish>
    void run(Work work, QObject* context, Finish finish);

    // Work without a finish.
    void run(std::function<void()> work);

    // Waits for every worker started so far.
    void waitForAll();

  private:
    struct Worker {
        std::thread thread;
        bool done = false;
    };
    void start(std::function<void()> action);
    void reapFinished();  // with lock_ held

    std::mutex lock_;
    std::list<std::shared_ptr<Worker>> workers_;
};

template <class Work, class Finish>
void Tasks::run(Work work, QObject* context, Finish finish) {
    // The guard is made here, on the GUI thread, and only read there; the worker merely
    // carries it.
    QPointer<QObject> guard(context);
    start([work = std::move(work), guard, finish = std::move(finish)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            postToUi([guard, finish = std::move(finish)]() mutable {
                if (guard)
                    finish();
            });
        } else {
            auto result = std::make_shared<std::invoke_result_t<Work&>>(work());
            postToUi([guard, finish = std::move(finish), result]() mutable {
                if (guard)
                    finish(std::move(*result));
            });
        }
    });
}

// An action that holds up its own window: the window ignores input while work runs, then
// finish runs and the window takes input again. The other windows and the tray stay
// responsive meanwhile.
template <class Work, class Finish>
void runHoldingWindow(QWidget* window, Tasks& tasks, Work work, Finish finish) {
    window->setEnabled(false);
    tasks.run(std::move(work), window, [window, finish = std::move(finish)]() mutable {
        finish();
        window->setEnabled(true);
    });
}

}  // namespace vorna
