/*
 * Runs each piece of work on a thread of its own, kept in workers_ until it is joined: start joins
 * the finished ones before adding another, and waitForAll, which the destructor calls too, joins
 * the rest.
 */
#include "app/threads/tasks.h"

namespace vorna {

Tasks::~Tasks() {
    waitForAll();
}

void Tasks::run(std::function<void()> work) {
    start(std::move(work));
}

void Tasks::start(std::function<void()> action) {
    std::lock_guard guard(lock_);
    reapFinished();
    auto worker = std::make_shared<Worker>();
    // The thread marks itself done under the lock, so reapFinished only joins threads that
    // are about to end.
    worker->thread = std::thread([this, worker, action = std::move(action)] {
        action();
        std::lock_guard done(lock_);
        worker->done = true;
    });
    workers_.push_back(std::move(worker));
}

void Tasks::waitForAll() {
    std::list<std::shared_ptr<Worker>> running;
    {
        std::lock_guard guard(lock_);
        // Taken out under the lock but joined outside it: an ending worker needs lock_ to set
        // done, so joining with it held would deadlock.
        running.swap(workers_);
    }
    for (auto& worker : running) {
        if (worker->thread.joinable())
            worker->thread.join();
    }
}

void Tasks::reapFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vorna
