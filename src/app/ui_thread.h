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
