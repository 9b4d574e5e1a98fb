#pragma once
// Short-lived worker threads of a window (join, leave, permission changes, ...). Each worker
// runs one action; the set joins every worker that is still running when it is destroyed,
// so no worker outlives the widgets it reports back to.
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace vorna {

class WorkerSet {
  public:
    WorkerSet() = default;
    ~WorkerSet();
    WorkerSet(const WorkerSet&) = delete;
    WorkerSet& operator=(const WorkerSet&) = delete;

    // Runs action on a new thread and returns at once.
    void start(std::function<void()> action);

    // Waits for every worker started so far.
    void joinAll();

  private:
    struct Worker {
        std::thread thread;
        bool done = false;
    };
    void reapFinished();  // with lock_ held

    std::mutex lock_;
    std::list<std::shared_ptr<Worker>> workers_;
};

}  // namespace vorna
