#pragma once
// Every widget change runs on the Qt GUI thread. Other threads hand a closure to postToUi,
// which queues it there; closures run in the order they were posted.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <utility>

namespace vorna {

template <class Fn>
void postToUi(Fn&& fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Fn>(fn),
                              Qt::QueuedConnection);
}

// The same, bound to a receiver living on the GUI thread: when the receiver is destroyed
// before the closure runs, the closure is dropped. Posting must not race the receiver's
// destruction (join the posting thread first).
template <class Fn>
void postToUi(QObject* receiver, Fn&& fn) {
    QMetaObject::invokeMethod(receiver, std::forward<Fn>(fn), Qt::QueuedConnection);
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
