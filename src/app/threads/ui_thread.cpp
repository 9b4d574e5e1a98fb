#include "app/threads/ui_thread.h"

#include <QMetaObject>
#include <deque>
#include <mutex>
#include <optional>

namespace vorna::ui_inbox {

namespace {

struct Entry {
    std::move_only_function<void()> fn;
    bool bound = false;
    QPointer<const QObject> receiver;
};

// The closures not yet run, oldest first. Both ends reach it through queue(), whose
// thread-safe first-use initialisation also hands the queue itself from the thread that made it
// to the other.
struct Queue {
    std::mutex lock;
    std::deque<Entry> entries;
};

Queue& queue() {
    // Lives as long as the process: a post may come at any time while the program runs.
    static Queue* const instance = new Queue;
    return *instance;
}

// Lives on the GUI thread. Each post adds one entry and one wake-up event; each wake-up runs
// the oldest entry, so entries run in the order posted even when one of them spins an event
// loop of its own (a dialog).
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
        if (!next->bound || next->receiver)
            next->fn();
    }
};

QObject* waker() {
    // Made by the application object's constructor on the GUI thread (below), so Qt's reads of
    // it there follow its construction on the same thread; the other threads reach it through
    // the thread-safe first-use initialisation. Should a post come first, from another thread,
    // that thread makes it and hands it to the GUI thread.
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

void post(std::move_only_function<void()> fn, const QObject* receiver) {
    Queue& q = queue();
    {
        std::lock_guard guard(q.lock);
        q.entries.push_back(
            Entry{std::move(fn), receiver != nullptr, QPointer<const QObject>(receiver)});
    }
    // Called by name, so Qt makes, delivers and frees the wake-up itself: it carries nothing
    // of ours.
    QMetaObject::invokeMethod(waker(), "runNext", Qt::QueuedConnection);
}

}  // namespace vorna::ui_inbox

#include "ui_thread.moc"
