#include "app/threads/gui_handoff.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <deque>
#include <optional>

namespace vorna {

namespace {

// The closures travel through a queue of our own under a std::mutex; Qt's event queue carries
// only a wake-up that holds nothing of ours. So everything a closure holds is handed over by a
// lock the program owns, not only by Qt's internal one, which a thread checker cannot see (Qt
// is not built for it).
struct Entry {
    std::move_only_function<void()> fn;
    QPointer<const QObject> guard;
};

// The closures not yet run, oldest first. Both ends reach it through queue(), whose thread-safe
// first-use initialisation also hands the queue itself from the thread that made it to the
// other.
struct Queue {
    std::mutex lock;
    std::deque<Entry> entries;
};

Queue& queue() {
    // Lives as long as the process: a closure may be handed over at any time while it runs.
    static Queue* const instance = new Queue;
    return *instance;
}

// Lives on the GUI thread. Each closure adds one entry and one wake-up event; each wake-up runs
// the oldest entry, so entries run in the order handed over even when one of them spins an
// event loop of its own.
class Waker final : public QObject {
    Q_OBJECT
  public:
    Q_INVOKABLE void runNext() {
        std::optional<Entry> next;
        {
            Queue& q = queue();
            std::lock_guard guard(q.lock);
            if (q.entries.empty())
                return;
            next.emplace(std::move(q.entries.front()));
            q.entries.pop_front();
        }
        if (next->guard)
            next->fn();
    }
};

QObject* waker() {
    // Made by the application object's constructor on the GUI thread (below), so Qt's reads of
    // it there follow its construction on the same thread; the other threads reach it through
    // the thread-safe first-use initialisation. Should a closure come first, from another
    // thread, that thread makes it and hands it to the GUI thread.
    static QObject* const instance = [] {
        auto* made = new Waker;
        made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    return instance;
}

void makeWaker() {
    waker();
}
Q_COREAPP_STARTUP_FUNCTION(makeWaker)

}  // namespace

void onGui(QPointer<const QObject> guard, std::move_only_function<void()> fn) {
    Queue& q = queue();
    {
        std::lock_guard lock(q.lock);
        q.entries.push_back(Entry{std::move(fn), std::move(guard)});
    }
    // Called by name, so Qt makes, delivers and frees the wake-up itself: it carries nothing of
    // ours.
    QMetaObject::invokeMethod(waker(), "runNext", Qt::QueuedConnection);
}

bool onGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

Workers::~Workers() {
    stopAndWait();
}

void Workers::start(std::move_only_function<void(std::stop_token)> action) {
    std::lock_guard lock(lock_);
    joinFinished();
    Worker& worker = workers_.emplace_back();
    // The thread marks itself done under the lock, so joinFinished only joins threads that are
    // about to end.
    worker.thread =
        std::jthread([this, &worker, action = std::move(action)](std::stop_token stop) mutable {
            action(std::move(stop));
            std::lock_guard done(lock_);
            worker.done = true;
        });
}

void Workers::stopAndWait() {
    std::list<Worker> running;
    {
        std::lock_guard lock(lock_);
        running.swap(workers_);
    }
    for (Worker& worker : running)
        worker.thread.request_stop();
    // Each jthread joins as the list goes.
}

void Workers::joinFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vorna

#include "gui_handoff.moc"
