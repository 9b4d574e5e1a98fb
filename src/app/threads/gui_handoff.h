#pragma once
// Finishing work on the Qt GUI thread, the one way for the whole program. Every widget change
// runs on the GUI thread; other threads hand it closures through what is declared here:
//
// - onGui(guard, fn)  fn runs on the GUI thread after everything handed over before it, unless
//                     its guard is gone by then.
// - Workers           a window's short-lived workers: the slow part on a thread of its own, the
//                     finish afterwards on the GUI thread while its guard lives. Each worker gets
//                     a stop token; the Workers asks them to stop and waits for them as it goes.
// - LatestValue<T>    where only the newest of a stream of values matters: any thread stores,
//                     any thread reads the newest, and, given a guard, the GUI thread is handed
//                     the newest without a backlog.
//
// A guard is a QObject of the GUI thread (a window, the quit watch). It is followed through a
// QPointer made where the closure is handed over, which may be any thread as long as the object
// still lives at that moment (a window's own workers, which it waits for as it goes, or a thread
// stopped before the object goes). It is looked at on the GUI thread only, just before the
// closure would run, where the object is also destroyed.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

namespace vorna {

// Queues fn for the GUI thread. Closures run in the order they were handed over, also when one
// of them spins an event loop of its own (a dialog). Any thread.
void onGui(QPointer<const QObject> guard, std::move_only_function<void()> fn);

// True on the GUI thread.
bool onGuiThread();

namespace handoff_detail {
// Work takes the worker's stop token when it wants it.
template <class Work>
decltype(auto) callWork(Work& work, std::stop_token stop) {
    if constexpr (std::is_invocable_v<Work&, std::stop_token>) {
        return work(std::move(stop));
    } else {
        return work();
    }
}
template <class Work>
using WorkResult = decltype(callWork(std::declval<Work&>(), std::stop_token()));
}  // namespace handoff_detail

class Workers {
  public:
    Workers() = default;
    // Asks every worker to stop and waits for them: no worker outlives its owner.
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Runs work (called with a std::stop_token, or with nothing) on a worker thread of its own
    // and returns at once.
    template <class Work>
    void run(Work work);

    // The same; once work has returned, finish runs on the GUI thread with work's result (with
    // nothing when work returns nothing), unless guard is gone by then.
    template <class Work, class Finish>
    void run(Work work, QPointer<const QObject> guard, Finish finish);

    // Asks every worker started so far to stop and waits for them.
    void stopAndWait();

  private:
    struct Worker {
        std::jthread thread;
        bool done = false;  // under lock_
    };
    void start(std::move_only_function<void(std::stop_token)> action);
    void joinFinished();  // with lock_ held

    std::mutex lock_;
    std::list<Worker> workers_;  // a list: a worker's entry stays where its thread finds it
};

template <class Work>
void Workers::run(Work work) {
    start([work = std::move(work)](std::stop_token stop) mutable {
        handoff_detail::callWork(work, std::move(stop));
    });
}

template <class Work, class Finish>
void Workers::run(Work work, QPointer<const QObject> guard, Finish finish) {
    start([work = std::move(work), guard = std::move(guard),
           finish = std::move(finish)](std::stop_token stop) mutable {
        if constexpr (std::is_void_v<handoff_detail::WorkResult<Work>>) {
            handoff_detail::callWork(work, std::move(stop));
            onGui(std::move(guard), std::move(finish));
        } else {
            onGui(std::move(guard),
                  [finish = std::move(finish),
                   result = handoff_detail::callWork(work, std::move(stop))]() mutable {
                      finish(std::move(result));
                  });
        }
    });
}

// An action that holds up its own window: the window ignores input while work runs, then
// finish runs and the window takes input again. The other windows and the tray stay responsive
// meanwhile. GUI thread.
template <class Work, class Finish>
void runHoldingWindow(QWidget* window, Workers& workers, Work work, Finish finish) {
    window->setEnabled(false);
    workers.run(std::move(work), window, [window, finish = std::move(finish)]() mutable {
        finish();
        window->setEnabled(true);
    });
}

template <class T>
class LatestValue {
  public:
    // A slot its readers look into with newest().
    LatestValue() = default;
    // A slot whose newest value is also handed to show on the GUI thread while guard lives. A
    // GUI thread that falls behind finds only the newest value waiting: values never pile up,
    // and store never waits for the GUI thread.
    LatestValue(QPointer<const QObject> guard, std::function<void(const T&)> show)
        : state_(std::make_shared<State>(std::move(guard), std::move(show))) {}

    // Keeps value as the newest. Any thread.
    void store(T value);
    // The newest value stored; T{} before the first. Any thread.
    T newest() const;

  private:
    struct State {
        State() = default;
        State(QPointer<const QObject> guard, std::function<void(const T&)> show)
            : guard(std::move(guard)), show(std::move(show)) {}
        mutable std::mutex lock;
        T value{};
        bool onItsWay = false;  // a closure that shows the newest value is queued
        // Set once, before any other thread sees the state.
        const QPointer<const QObject> guard;
        const std::function<void(const T&)> show;
    };
    // Shared with the closure on its way to the GUI thread, which may run after the slot is gone.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

template <class T>
void LatestValue<T>::store(T value) {
    bool handOver = false;
    {
        std::lock_guard guard(state_->lock);
        std::swap(state_->value, value);
        handOver = state_->show && !state_->onItsWay;
        if (handOver)
            state_->onItsWay = true;
    }
    // value, now the one replaced, is let go of outside the lock.
    if (!handOver)
        return;
    onGui(state_->guard, [state = state_] {
        T shown;
        {
            std::lock_guard guard(state->lock);
            shown = state->value;
            state->onItsWay = false;
        }
        state->show(shown);
    });
}

template <class T>
T LatestValue<T>::newest() const {
    std::lock_guard guard(state_->lock);
    return state_->value;
}

}  // namespace vorna
