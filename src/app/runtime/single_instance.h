#pragma once
// One running copy per user and session. The first start takes a lock file in the user's
// runtime folder and listens on a local socket (a named pipe on Windows) beside it; a later
// start finds the lock held, asks the running copy through the socket to show its main window,
// and ends.
#include <QLockFile>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"

class QLocalServer;

namespace vorna {

// The lock file and the local server of one user's copy in one session.
struct InstanceNames {
    QString lockFile;
    QString serverName;
};

// Names for this user's session (platform::sessionInstanceKey: the display, or the Windows
// session) in the folder the platform gives for the lock (Windows: the program's state folder,
// made when missing), else in the runtime folder Qt finds for the user: $XDG_RUNTIME_DIR when
// it is the user's alone, else a private folder Qt makes in the temporary folder. On Windows
// the server is a named pipe of that name. None when there is no such folder.
std::optional<InstanceNames> instanceNamesForThisSession();

class SingleInstance {
  public:
    enum class Start {
        First,       // this process holds the lock and runs the program
        HandedOver,  // the running copy showed its main window; this process ends
    };

    explicit SingleInstance(InstanceNames names);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock, or asks the copy that holds it to show its main window. A lock left by a
    // process that is gone is taken over. A holder that neither answers nor lets go within
    // patience (it may still be starting) is taken for hung: its lock is taken over too.
    // Talking to the holder needs an application object; one is made for the time of the call
    // when there is none.
    Start claim(std::chrono::milliseconds patience = std::chrono::seconds(10));

    // In the first copy, with the application object made: answers each later start by calling
    // show. A socket file left by a process that is gone is replaced.
    Outcome serve(std::function<void()> show);

    // Set when claim took over the lock of a holder that did not answer: what happened, for
    // the log (which does not exist yet at that point).
    const std::optional<std::string>& takeover() const { return takeover_; }

  private:
    bool askHolderToShow(std::chrono::milliseconds wait);

    InstanceNames names_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    std::optional<std::string> takeover_;
};

}  // namespace vorna
