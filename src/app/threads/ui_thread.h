#pragma once
// Every widget change runs on the Qt GUI thread. Other threads hand a closure to postToUi,
// which queues it there; closures run in the order they were posted.
//
// The closures travel through a queue of our own under a std::mutex; Qt's event queue carries
// only a wake-up that holds nothing of ours. So everything a closure holds is handed over by
// a lock the program owns, not only by Qt's internal one, which a thread checker cannot see
// (Qt is not built for it).
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <utility>

namespace vorna {

namespace ui_inbox {
// Queues fn for the GUI thread. With a receiver, fn is dropped when the receiver is gone by
// the time it would run.
void post(std::move_only_function<void()> fn, const QObject* receiver);
}  // namespace ui_inbox

template <class Fn>
void postToUi(Fn&& fn) {
    ui_inbox::post(std::forward<Fn>(fn), nullptr);
}

// The same, bound to a receiver living on the GUI thread: when the receiver is destroyed
// before the closure runs, the closure is dropped. Posting must not race the receiver's
// destruction (join the posting thread first).
template <class Fn>
void postToUi(QObject* receiver, Fn&& fn) {
    ui_inbox::post(std::forward<Fn>(fn), receiver);
}

// Runs fn at once when already on the GUI thread, otherwise queues it.
template <class Fn>
void runOnUi(Fn&& fn) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        fn();
    } else {
        postToUi(std::forward<Fn>(fn));
    }
}

}  // namespace vorna
