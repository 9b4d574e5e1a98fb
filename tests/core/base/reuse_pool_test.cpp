#include "base/reuse_pool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vorna {
namespace {

TEST(ReusePool, TheObjectGivenBackIsLentAgainWithWhatItHolds) {
    ReusePool<std::string> pool;
    const std::string* kept = nullptr;
    {
        const auto lease = pool.borrow();
        lease->assign(1000, 'x');
        kept = &*lease;
    }
    const auto again = pool.borrow();
    EXPECT_EQ(&*again, kept);
    EXPECT_EQ(*again, std::string(1000, 'x'));
    // While it is lent, the next user gets an object of its own.
    const auto other = pool.borrow();
    EXPECT_NE(&*other, kept);
    EXPECT_TRUE(other->empty());
}

// Threads that hold their leases at the same time, each writing its own text, and then end:
// no two share an object, and the objects stay usable after their threads are gone (which a
// thread_local's would not be).
TEST(ReusePool, ThreadsHoldingAtOnceGetObjectsOfTheirOwnThatOutliveThem) {
    constexpr int threadCount = 8;
    ReusePool<std::string> pool;
    std::mutex lock;
    std::condition_variable changed;
    int holding = 0;
    std::vector<std::string> seenByThread(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            const auto lease = pool.borrow();
            *lease = "thread " + std::to_string(i);
            std::unique_lock guard(lock);
            ++holding;
            changed.notify_all();
            changed.wait(guard, [&] { return holding == threadCount; });
            seenByThread[static_cast<size_t>(i)] = *lease;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < threadCount; ++i)
        EXPECT_EQ(seenByThread[static_cast<size_t>(i)], "thread " + std::to_string(i));

    // All borrowed at once, so each of the objects the threads gave back comes out once.
    struct Held {
        explicit Held(ReusePool<std::string>& pool) : lease(pool.borrow()) {}
        ReusePool<std::string>::Lease lease;
    };
    std::list<Held> held;
    std::set<std::string> texts;
    for (int i = 0; i < threadCount; ++i)
        texts.insert(*held.emplace_back(pool).lease);
    EXPECT_EQ(texts.size(), size_t{threadCount});
    EXPECT_EQ(texts.count(""), 0u) << "a new object instead of one given back";
}

}  // namespace
}  // namespace vorna
