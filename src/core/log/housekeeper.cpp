/*
 * Callers set flags under one mutex and the worker loop turns them into calls of the pass. The
 * pass itself runs with the mutex released, so request() can return while it works. Every change a
 * waiter may depend on is announced through one condition variable, shared by the worker and
 * waitIdle().
 */
#include "core/log/housekeeper.h"

#include <system_error>

namespace vorna {

Housekeeper::Housekeeper(std::function<void()> pass) : pass_(std::move(pass)) {}

Housekeeper::~Housekeeper() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void Housekeeper::request() {
    std::lock_guard guard(lock_);
    pending_ = true;
    if (!started_) {
        started_ = true;
        try {
            worker_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread, no housekeeping; the next request tries again.
            started_ = false;
            pending_ = false;
        }
    }
    changed_.notify_all();
}

void Housekeeper::waitIdle() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return !running_ && (!pending_ || !started_); });
}

void Housekeeper::run() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return pending_ || stopping_; });
        if (stopping_)
            break;
        // Cleared before the pass starts, so a request made during it sets the flag again and gets
        // another pass.
        pending_ = false;
        running_ = true;
        guard.unlock();
        pass_();
        guard.lock();
        running_ = false;
        changed_.notify_all();
    }
    pending_ = false;
    changed_.notify_all();
}

}  // namespace vorna
