// Control+C, Control+Break and the closing of the console as quit requests. Windows runs a
// console handler on a thread it makes for each event, so nothing of ours waits meanwhile.
#include <windows.h>

#include <mutex>

#include "platform/platform.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

struct QuitRequestWatch::State {
    std::function<void()> onQuit;
};

namespace {

// The watch the handler calls, guarded so that a watch's end waits for a call in progress.
std::mutex watchLock;
QuitRequestWatch::State* watched = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    std::lock_guard guard(watchLock);
    if (watched == nullptr)
        return FALSE;  // the next handler, in the end the system's, ends the process
    watched->onQuit();
    return TRUE;
}

}  // namespace

QuitRequestWatch::QuitRequestWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

QuitRequestWatch::~QuitRequestWatch() {
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    std::lock_guard guard(watchLock);
    watched = nullptr;
}

Result<std::unique_ptr<QuitRequestWatch>> watchQuitRequests(std::function<void()> onQuit) {
    auto state = std::make_unique<QuitRequestWatch::State>();
    state->onQuit = std::move(onQuit);
    {
        std::lock_guard guard(watchLock);
        if (watched != nullptr)
            return fail("quit requests: already watched");
        watched = state.get();
    }
    if (!::SetConsoleCtrlHandler(onConsoleEvent, TRUE)) {
        const DWORD code = ::GetLastError();
        std::lock_guard guard(watchLock);
        watched = nullptr;
        return fail("quit requests: SetConsoleCtrlHandler: " + win::systemErrorText(code));
    }
    return std::make_unique<QuitRequestWatch>(std::move(state));
}

}  // namespace vorna::platform
