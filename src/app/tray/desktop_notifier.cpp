/*
 * Sends each notification to the desktop's service from a worker and handles the outcome
 * afterwards. notify builds the request from the subject's last known id and the image made once
 * in the constructor. finish then stores the new id or, on failure, forgets the old one and calls
 * the fallback; either way it emits shown.
 */
#include "app/tray/desktop_notifier.h"

#include <QImage>
#include <QPixmap>
#include <cstring>
#include <utility>

#include "core/build_settings.h"
#include "core/log/logger.h"

namespace vorna {

namespace {

// The icon as the notification service wants it: RGBA, no padding between rows.
platform::NotificationImage imageOf(const QIcon& icon) {
    constexpr int kSide = 64;
    platform::NotificationImage image;
    const QImage pixels =
        icon.pixmap(QSize(kSide, kSide)).toImage().convertToFormat(QImage::Format_RGBA8888);
    if (pixels.isNull())
        return image;
    // The size is read back because the pixmap can be smaller than kSide when the icon has no
    // larger one, or larger on a scaled display.
    image.width = pixels.width();
    image.height = pixels.height();
    // Four bytes a pixel: at a width of 64 a row takes 256 bytes, so row 2 starts at byte 512.
    const auto rowBytes = static_cast<size_t>(image.width) * 4;
    image.rgba.resize(rowBytes * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(image.rgba.data() + rowBytes * static_cast<size_t>(y), pixels.constScanLine(y),
                    rowBytes);
    }
    return image;
}

}  // namespace

DesktopNotifier::DesktopNotifier(const QIcon& icon, Fallback fallback, Send send, QObject* parent)
    : QObject(parent),
      image_(imageOf(icon)),
      fallback_(std::move(fallback)),
      send_(send ? std::move(send) : Send(platform::showDesktopNotification)) {}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::notify(const std::string& subject, const QString& summary,
                             const QString& body, bool warning) {
    platform::DesktopNotification notification;
    notification.appName = "VORNA";
    notification.appIcon = build::appId;
    notification.desktopEntry = build::appId;
    notification.summary = summary.toStdString();
    notification.body = body.toStdString();
    // A later notification on the same subject takes the place of the one shown before.
    const auto before = shownIds_.find(subject);
    // 0 replaces nothing. Once finish has stored 7 for a subject, the next notification on it
    // sends 7.
    notification.replacesId = before == shownIds_.end() ? 0 : before->second;
    notification.image = image_;
    // The worker gets its own copies of send_ and the request, so it reads no member while asking
    // the service.
    workers_.run(
        [send = send_, notification = std::move(notification)] { return send(notification); }, this,
        [this, subject, summary, body, warning](Result<uint32_t> sent) {
            finish(subject, summary, body, warning, sent);
        });
}

void DesktopNotifier::finish(const std::string& subject, const QString& summary,
                             const QString& body, bool warning, const Result<uint32_t>& sent) {
    if (sent) {
        shownIds_[subject] = *sent;
        // The flag starts true, so a first success logs nothing; only a success after a failure
        // does.
        if (!serviceAnswered_)
            LogInfo("notifications: the desktop's notification service answers again");
        serviceAnswered_ = true;
        emit shown(true);
        return;
    }
    // Said once, not at every notification of a desktop that has no such service.
    if (serviceAnswered_)
        LogInfo("notifications: no notification service (" + sent.error().text +
                "); the tray shows them");
    serviceAnswered_ = false;
    // Without a stored id, the next notification on this subject asks for a new one.
    shownIds_.erase(subject);
    if (fallback_)
        fallback_(summary, body, warning);
    emit shown(false);
}

}  // namespace vorna
