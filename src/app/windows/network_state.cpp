#include "app/windows/network_state.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

#include "core/service/service_summary.h"

namespace vorna {

QString networkStatusText(const std::string& status) {
    if (status == "OK")
        return QCoreApplication::translate("NetworkState", "正常");
    if (status == "REQUESTING_CONFIGURATION")
        return QCoreApplication::translate("NetworkState", "正在获取配置");
    if (status == "ACCESS_DENIED")
        return QCoreApplication::translate("NetworkState", "等待授权");
    if (status == "NOT_FOUND")
        return QCoreApplication::translate("NetworkState", "网络不存在");
    if (status == "PORT_ERROR")
        return QCoreApplication::translate("NetworkState", "端口错误");
    if (status == "CLIENT_TOO_OLD")
        return QCoreApplication::translate("NetworkState", "客户端版本过旧");
    if (status == "AUTHENTICATION_REQUIRED")
        return QCoreApplication::translate("NetworkState", "需要登录认证");
    return QString::fromStdString(status);
}

QColor networkStateColour(const std::string& status) {
    if (status == "OK")
        return QColor(0x2e, 0x7d, 0x32);  // green
    if (needsAttention(status))
        return QColor(0xef, 0x6c, 0x00);  // orange
    return QColor(0x9e, 0x9e, 0x9e);      // grey
}

namespace {

// A circle of colour at the sizes a button's icon takes at display scales 1 and 2: filled, or
// only its outline.
QIcon circleIcon(const QColor& colour, bool filled) {
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal line = side / 10.0;
        painter.setPen(filled ? QPen(Qt::NoPen) : QPen(colour, line));
        painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
        const qreal margin = side * 0.2 + (filled ? 0 : line / 2);
        painter.drawEllipse(QRectF(margin, margin, side - 2 * margin, side - 2 * margin));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QIcon networkStateIcon(const std::string& status) {
    return circleIcon(networkStateColour(status), true);
}

QIcon savedNetworkIcon() {
    return circleIcon(QColor(0x9e, 0x9e, 0x9e), false);
}

}  // namespace vorna
