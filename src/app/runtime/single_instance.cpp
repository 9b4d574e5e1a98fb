#include "app/runtime/single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <memory>

#include "core/log/logger.h"
#include "platform/platform.h"

namespace vorna {

namespace {

// The whole conversation: the later start sends the request, the running copy the answer.
constexpr char kShowRequest[] = "show\n";
constexpr char kShownAnswer[] = "shown\n";
// A request is one short line; a peer that sends more is not one of ours.
constexpr qint64 kRequestLimit = 64;
// A later start sends its request as soon as it is connected: a connection that has not said
// it by then is closed, and no more than a few are open at once, so idle connections can
// neither use up the descriptors nor crowd out a real start (which tries again for seconds).
constexpr int kRequestWaitMs = 2000;
constexpr int kOpenConnectionLimit = 16;

// For a process without an application object: one for the time of a conversation.
class ScopedCoreApplication {
  public:
    ScopedCoreApplication() {
        if (QCoreApplication::instance() == nullptr)
            app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }

  private:
    static inline char name_[] = "vorna";
    static inline char* argv_[] = {name_, nullptr};
    static inline int argc_ = 1;
    std::unique_ptr<QCoreApplication> app_;
};

void hangUp(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

// Answers one later start: a single request line, then the answer, then the connection closes.
void answer(QLocalSocket* socket, const std::function<void()>& show) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kRequestWaitMs, socket, [socket] {
        if (socket->state() != QLocalSocket::UnconnectedState)
            hangUp(socket);
    });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, show] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kRequestLimit)
                socket->abort();
            return;
        }
        const QByteArray line = socket->readLine(kRequestLimit);
        if (line == kShowRequest) {
            LogInfo("another start: main window shown");
            show();
            socket->write(kShownAnswer);
        }
        socket->disconnectFromServer();
    });
}

}  // namespace

std::optional<InstanceNames> instanceNamesForThisSession() {
    QString folder;
    if (const auto own = platform::instanceLockFolder()) {
        folder = QString::fromStdU16String(own->generic_u16string());
        if (!QDir().mkpath(folder))
            return std::nullopt;
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    if (folder.isEmpty())
        return std::nullopt;
    // With forward slashes the path is a name for a Windows pipe too (the one thing such a name
    // may not hold is a backslash), and it is this user's alone.
    const QString stem = QDir(folder).filePath(
        QStringLiteral("vorna-") + QString::fromStdString(platform::sessionInstanceKey()));
    return InstanceNames{stem + QStringLiteral(".lock"), stem + QStringLiteral(".socket")};
}

SingleInstance::SingleInstance(InstanceNames names)
    : names_(std::move(names)), lock_(names_.lockFile) {
    // Held for the whole run: only a holder that is gone makes it stale, never its age.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Start SingleInstance::claim(std::chrono::milliseconds patience) {
    if (lock_.tryLock())
        return Start::First;
    ScopedCoreApplication app;
    const QDeadlineTimer deadline(patience);
    while (!deadline.hasExpired()) {
        if (askHolderToShow(std::chrono::milliseconds(deadline.remainingTime())))
            return Start::HandedOver;
        // Not listening yet (starting up) or just ending: either may change in a moment.
        if (lock_.tryLock())
            return Start::First;
        QThread::msleep(100);
    }
    qint64 pid = 0;
    QString host;
    QString program;
    lock_.getLockInfo(&pid, &host, &program);
    takeover_ = "the running copy (process " + std::to_string(pid) + ") did not answer: its lock " +
                names_.lockFile.toStdString();
    lock_.removeStaleLockFile();
    *takeover_ += lock_.tryLock() ? " is taken over" : " could not be taken over";
    return Start::First;
}

bool SingleInstance::askHolderToShow(std::chrono::milliseconds wait) {
    QLocalSocket socket;
    socket.connectToServer(names_.serverName);
    const int waitMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 1));
    if (!socket.waitForConnected(waitMs))
        return false;
    // Another user may have taken the name first: such a server is never asked anything.
    if (const auto ours = platform::localServerIsThisUser(socket.socketDescriptor());
        ours && !*ours) {
        return false;
    }
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(waitMs))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < kRequestLimit && socket.waitForReadyRead(waitMs))
        reply += socket.readAll();
    return reply == kShownAnswer;
}

Outcome SingleInstance::serve(std::function<void()> show) {
    server_ = std::make_unique<QLocalServer>();
    // Reachable by this user alone (the runtime folder is private too).
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // This process holds the lock: a socket file there was left by a copy that is gone.
    QLocalServer::removeServer(names_.serverName);
    if (!server_->listen(names_.serverName)) {
        return fail("listen on " + names_.serverName.toStdString() + ": " +
                    server_->errorString().toStdString());
    }
    QObject::connect(
        server_.get(), &QLocalServer::newConnection, server_.get(),
        [server = server_.get(), show = std::move(show), open = std::make_shared<int>(0)] {
            while (QLocalSocket* socket = server->nextPendingConnection()) {
                if (*open >= kOpenConnectionLimit) {
                    hangUp(socket);
                    continue;
                }
                ++*open;
                QObject::connect(socket, &QObject::destroyed, server, [open] { --*open; });
                answer(socket, show);
            }
        });
    return {};
}

}  // namespace vorna
