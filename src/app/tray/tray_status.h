#pragma once
// The tray's view of the service: its icon and tool tip follow each refresh, and the changes
// after the first refresh become desktop notifications while the user has them on.
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app/tray/desktop_notifier.h"
#include "core/service/service_summary.h"

class QSystemTrayIcon;

namespace vorna {

// The tool tip: the service's state, a token problem, then one line per network with its
// name (or id), its assigned addresses and its status. Networks only while the service
// answers (the context keeps the last ones it gave). Within limit UTF-16 code units where the
// system has one (Windows shows 127): whole lines, then whole addresses are left out from the
// end, and "…" shows where; a name or an address is never cut.
QString trayToolTip(const ServiceSnapshot& snapshot, std::optional<qsizetype> limit = std::nullopt);

// The notification of one change: its subject (a later one on the same subject takes its place),
// summary and body ("研发测试网络" and "等待授权", "ZeroTier One" and "服务已停止", ...), and
// whether it warns.
struct TrayNotification {
    std::string subject;
    QString summary;
    QString body;
    bool warning = false;
};
TrayNotification notificationFor(const ServiceChange& change, AccessProblem access);

// The tray menu's check item for notifications: "通知".
QString notificationsItemText();

class TrayStatus : public QObject {
    Q_OBJECT
  public:
    // tray may be null (no system tray): the state is kept and the notifications still go to
    // the desktop's notification service (asked through send; none: the real one), only the
    // balloon they fall back to where there is none is missing.
    TrayStatus(QSystemTrayIcon* tray, QIcon base, bool notificationsOn, QObject* parent = nullptr,
               DesktopNotifier::Send send = {});

    // One refresh's result. GUI thread. The tray's icon is the one for lookOf(snapshot)
    // (statusIcon: greyed out, or with a grey, green or orange badge) and its tool tip
    // trayToolTip(snapshot), each set only when it changes; each change since the last refresh
    // that ServiceChangeWatch finds becomes one desktop notification (notificationFor) while
    // notifications are on. A snapshot like the last one changes nothing.
    void show(const ServiceSnapshot& snapshot);

    // The tray icon to show the state on, once it exists; it gets the state known so far.
    void setTray(QSystemTrayIcon* tray);

    void setNotificationsOn(bool on);
    bool notificationsOn() const { return notificationsOn_; }
    std::optional<ServiceLook> look() const { return look_; }
    QString toolTip() const { return toolTip_; }
    DesktopNotifier& notifier() { return *notifier_; }

  signals:
    void lookChanged(vorna::ServiceLook look);
    // Each notification as it is handed to the desktop.
    void notified(const QString& summary, const QString& body);

  private:
    QPointer<QSystemTrayIcon> tray_;
    DesktopNotifier* notifier_;  // a child
    QIcon base_;
    bool notificationsOn_;
    std::optional<ServiceLook> look_;
    QString toolTip_;
    ServiceChangeWatch watch_;
    std::optional<ServiceSnapshot> shown_;  // the last one shown
};

}  // namespace vorna
