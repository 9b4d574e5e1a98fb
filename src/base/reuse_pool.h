#pragma once
// Objects kept from one use to the next and lent to one user at a time, so that what they
// allocate (a parser's buffers, a receive buffer) is allocated once rather than on every use.
//
// This is the program's way of keeping such scratch objects, not a thread_local with a
// destructor: the MinGW-w64 g++ emulates thread-local storage, and at a thread's end it may free
// that storage before the destructors of the objects in it have run, which then run on freed
// memory (GCC bug 80816, mingw-w64 bug 527). So in code built for Windows, a thread_local holds
// only values that have no destructor.
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vorna {

template <class T>
class ReusePool {
  public:
    // One object, lent until the lease ends, then back in the pool for the next user.
    class Lease {
      public:
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { pool_.giveBack(std::move(object_)); }

        T& operator*() const { return *object_; }
        T* operator->() const { return object_.get(); }

      private:
        friend class ReusePool;
        Lease(ReusePool& pool, std::unique_ptr<T> object)
            : pool_(pool), object_(std::move(object)) {}

        ReusePool& pool_;
        std::unique_ptr<T> object_;
    };

    ReusePool() = default;
    ReusePool(const ReusePool&) = delete;
    ReusePool& operator=(const ReusePool&) = delete;

    // The pool of T for the whole process. It is never destroyed, so a thread still running
    // while the process ends can still borrow and give back.
    static ReusePool& shared() {
        static ReusePool* const pool = new ReusePool;
        return *pool;
    }

    // An object no other lease holds: the one given back last, or a new T. Any thread.
    Lease borrow() {
        std::unique_ptr<T> object;
        {
            std::lock_guard guard(lock_);
            if (!idle_.empty()) {
                object = std::move(idle_.back());
                idle_.pop_back();
            }
        }
        if (!object)
            object = std::make_unique<T>();
        return Lease(*this, std::move(object));
    }

  private:
    void giveBack(std::unique_ptr<T> object) {
        std::lock_guard guard(lock_);
        idle_.push_back(std::move(object));
    }

    std::mutex lock_;
    // As many as were ever lent at the same time, at most.
    std::vector<std::unique_ptr<T>> idle_;
};

}  // namespace vorna
