#include "app/tray/tray_status.h"

#include <QCoreApplication>
#include <QStringList>
#include <QSystemTrayIcon>

#include "app/tray/status_icon.h"
#include "app/windows/main_window_texts.h"
#include "app/windows/network_state.h"
#include "core/log/logger.h"

namespace vorna {

namespace {

// The tray's own texts, in one place.
QString serviceRunningText() {
    return QCoreApplication::translate("TrayStatus", "ZeroTier One: 运行中");
}
QString serviceStoppedText() {
    return QCoreApplication::translate("TrayStatus", "ZeroTier One: 已停止");
}
QString serviceUnreachableText() {
    return QCoreApplication::translate("TrayStatus", "ZeroTier One: 无法连接");
}
QString serviceStartedNotice() {
    return QCoreApplication::translate("TrayStatus", "服务已启动");
}
QString serviceStoppedNotice() {
    return QCoreApplication::translate("TrayStatus", "服务已停止");
}

}  // namespace

QString notificationsItemText() {
    return QCoreApplication::translate("TrayStatus", "通知");
}

namespace {

QString networkLine(const SZtNetwok& network) {
    QStringList parts;
    parts << QString::fromStdString(network.Name.empty() ? network.Id : network.Name);
    QStringList addresses;
    for (const std::string& address : network.AssignedAddresses)
        addresses << QString::fromStdString(address);
    if (!addresses.isEmpty())
        parts << addresses.join(QStringLiteral(", "));
    parts << networkStatusText(network.Status);
    return parts.join(QStringLiteral("  "));
}

}  // namespace

QString trayToolTip(const ServiceSnapshot& snapshot) {
    QStringList lines;
    if (snapshot.running == false) {
        lines << serviceStoppedText();
    } else if (snapshot.reachable || snapshot.access == AccessProblem::TokenRefused) {
        lines << serviceRunningText();
    } else {
        lines << serviceUnreachableText();
    }
    if (snapshot.access != AccessProblem::None)
        lines << texts::accessProblem(snapshot.access);
    if (snapshot.reachable && snapshot.networks) {
        for (const SZtNetwok& network : *snapshot.networks)
            lines << networkLine(network);
    }
    return lines.join(QLatin1Char('\n'));
}

TrayNotification notificationFor(const ServiceChange& change, AccessProblem access) {
    using Kind = ServiceChange::Kind;
    const QString service = QStringLiteral("ZeroTier One");
    switch (change.kind) {
        case Kind::ServiceStarted:
            return {"service", service, serviceStartedNotice(), false};
        case Kind::ServiceStopped:
            return {"service", service, serviceStoppedNotice(), true};
        case Kind::AccessLost:
            return {"service", service, texts::accessProblem(access), true};
        case Kind::NetworkStatus:
            break;
    }
    const std::string& name = change.networkName.empty() ? change.networkId : change.networkName;
    return {"network " + change.networkId, QString::fromStdString(name),
            networkStatusText(change.status), needsAttention(change.status)};
}

TrayStatus::TrayStatus(QSystemTrayIcon* tray, QIcon base, bool notificationsOn, QObject* parent,
                       DesktopNotifier::Send send)
    : QObject(parent), tray_(tray), base_(std::move(base)), notificationsOn_(notificationsOn) {
    // The balloon only where the desktop has no notification service: on a StatusNotifierItem
    // host it turns the tray item to "needs attention" and takes its tool tip for a while.
    notifier_ = new DesktopNotifier(
        base_,
        [this](const QString& summary, const QString& body, bool warning) {
            if (tray_) {
                tray_->showMessage(
                    summary, body,
                    warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
            }
        },
        std::move(send), this);
}

void TrayStatus::setTray(QSystemTrayIcon* tray) {
    tray_ = tray;
    if (!tray_)
        return;
    if (look_)
        tray_->setIcon(statusIcon(base_, *look_));
    if (!toolTip_.isEmpty())
        tray_->setToolTip(toolTip_);
}

void TrayStatus::setNotificationsOn(bool on) {
    notificationsOn_ = on;
}

namespace {

bool sameNetworks(const NetworkList& a, const NetworkList& b) {
    if (a == b)
        return true;
    return a && b && *a == *b;
}

}  // namespace

void TrayStatus::show(const ServiceSnapshot& snapshot) {
    // Cycle after cycle the service mostly says the same: then the look, the tool tip and the
    // changes are those of the last cycle, and there is nothing to make anew.
    if (shown_ && shown_->reachable == snapshot.reachable && shown_->running == snapshot.running &&
        shown_->access == snapshot.access && sameNetworks(shown_->networks, snapshot.networks)) {
        return;
    }
    shown_ = snapshot;
    const ServiceLook look = lookOf(snapshot);
    if (look_ != look) {
        look_ = look;
        if (tray_)
            tray_->setIcon(statusIcon(base_, look));
        emit lookChanged(look);
    }
    const QString tip = trayToolTip(snapshot);
    if (tip != toolTip_) {
        toolTip_ = tip;
        if (tray_)
            tray_->setToolTip(tip);
    }
    for (const ServiceChange& change : watch_.next(snapshot)) {
        if (!notificationsOn_)
            continue;
        const TrayNotification note = notificationFor(change, snapshot.access);
        LogInfo("notification: " + note.summary.toStdString() + ": " + note.body.toStdString());
        notifier_->notify(note.subject, note.summary, note.body, note.warning);
        emit notified(note.summary, note.body);
    }
}

}  // namespace vorna
