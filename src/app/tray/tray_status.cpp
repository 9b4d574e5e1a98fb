#include "app/tray/tray_status.h"

#include <QCoreApplication>
#include <QStringList>
#include <QSystemTrayIcon>

#include "app/tray/status_icon.h"
#include "app/windows/main_window_texts.h"
#include "app/windows/network_state.h"
#include "core/log/logger.h"
#include "platform/platform.h"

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

// One line of the tool tip: a network's has its addresses between its name and its status.
struct ToolTipLine {
    QString head;
    QStringList addresses;
    QString tail;
};

constexpr QChar kEllipsis = u'\u2026';

ToolTipLine networkLine(const SZtNetwok& network) {
    ToolTipLine line;
    line.head = QString::fromStdString(network.Name.empty() ? network.Id : network.Name);
    for (const std::string& address : network.AssignedAddresses)
        line.addresses << QString::fromStdString(address);
    line.tail = networkStatusText(network.Status);
    return line;
}

// The line with its first kept addresses; "…" stands for those left out.
QString lineText(const ToolTipLine& line, qsizetype kept) {
    QStringList parts{line.head};
    if (!line.addresses.isEmpty()) {
        QStringList shown = line.addresses.mid(0, kept);
        if (kept < line.addresses.size())
            shown << QString(kEllipsis);
        parts << shown.join(QStringLiteral(", "));
    }
    if (!line.tail.isEmpty())
        parts << line.tail;
    return parts.join(QStringLiteral("  "));
}

// The lines within limit: whole lines while they fit, then the next one with as many of its
// addresses as fit, and "…" on a line of its own for what is left out after it. Nothing is cut
// in the middle: not a name, not an address.
QString fitted(const std::vector<ToolTipLine>& lines, std::optional<qsizetype> limit) {
    QStringList whole;
    for (const ToolTipLine& line : lines)
        whole << lineText(line, line.addresses.size());
    QString text = whole.join(QLatin1Char('\n'));
    if (!limit || text.size() <= *limit)
        return text;
    text.clear();
    const auto joined = [&text](const QString& line) {
        return text.isEmpty() ? line : text + QLatin1Char('\n') + line;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        // Room for "\n…", unless nothing follows this line.
        const qsizetype room = *limit - (last ? 0 : 2);
        if (const QString next = joined(whole[static_cast<qsizetype>(i)]); next.size() <= room) {
            text = next;
            continue;
        }
        bool placed = false;
        for (qsizetype kept = lines[i].addresses.size() - 1; kept >= 0 && !placed; --kept) {
            if (const QString next = joined(lineText(lines[i], kept)); next.size() <= room) {
                text = next;
                placed = true;
            }
        }
        if (!placed || !last)
            text = joined(QString(kEllipsis));
        return text;
    }
    return text;
}

}  // namespace

QString trayToolTip(const ServiceSnapshot& snapshot, std::optional<qsizetype> limit) {
    std::vector<ToolTipLine> lines;
    if (snapshot.running == false) {
        lines.push_back({serviceStoppedText(), {}, {}});
    } else if (snapshot.reachable || snapshot.access == AccessProblem::TokenRefused) {
        lines.push_back({serviceRunningText(), {}, {}});
    } else {
        lines.push_back({serviceUnreachableText(), {}, {}});
    }
    if (snapshot.access != AccessProblem::None)
        lines.push_back({texts::accessProblem(snapshot.access), {}, {}});
    if (snapshot.reachable && snapshot.networks) {
        for (const SZtNetwok& network : *snapshot.networks)
            lines.push_back(networkLine(network));
    }
    return fitted(lines, limit);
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

namespace {

// The system's limit, where it has one.
std::optional<qsizetype> toolTipLimit() {
    const std::optional<size_t> limit = platform::trayToolTipLimit();
    if (!limit)
        return std::nullopt;
    return static_cast<qsizetype>(*limit);
}

}  // namespace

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
    const QString tip = trayToolTip(snapshot, toolTipLimit());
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
