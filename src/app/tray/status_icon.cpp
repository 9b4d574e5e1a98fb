/*
 * Draws the program's icon with the service's look on it, at the moment a size is asked for.
 * statusIcon wraps the base icon and the look in an icon engine. Its pixmap and paint both go
 * through scaledPixmap, which draws the base into a transparent image and then either greys it out
 * or adds the badge. The look is fixed for each engine, so a change of look takes a new icon.
 */
#include "app/tray/status_icon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace vorna {

namespace {

QColor badgeColour(ServiceLook look) {
    switch (look) {
        case ServiceLook::AllOk:
            return QColor(0x2e, 0x9d, 0x4f);
        case ServiceLook::Attention:
            return QColor(0xe8, 0x6a, 0x10);
        // NoNetworkOk ends up here. Unreachable never asks for a colour, as scaledPixmap greys
        // that icon out instead of giving it a badge.
        default:
            return QColor(0x8a, 0x8a, 0x8a);
    }
}

// Grey, and fainter: a service that cannot be reached.
void greyOut(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // An opaque white pixel becomes grey 153 at alpha 153; a fully transparent one stays
            // as it is.
            const int alpha = qAlpha(pixel) * 3 / 5;
            // Premultiplied: the grey level is scaled with the alpha too.
            const int grey = qGray(pixel) * 3 / 5;
            line[x] = qRgba(grey, grey, grey, alpha);
        }
    }
}

void drawBadge(QImage& image, ServiceLook look) {
    const qreal side = std::min(image.width(), image.height());
    // Half the shorter side, but at least 5 pixels: a side of 22 gives 11, a side of 8 gives 5.
    const qreal diameter = std::max<qreal>(5.0, std::round(side * 0.5));
    const QRectF badge(image.width() - diameter, image.height() - diameter, diameter, diameter);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A light rim keeps the badge apart from the icon and from a dark panel alike.
    const qreal rim = std::max<qreal>(1.0, diameter / 8);
    painter.setPen(QPen(Qt::white, rim));
    painter.setBrush(badgeColour(look));
    // The pen is centred on the outline, so the ellipse is drawn in by half the rim; otherwise the
    // rim would be cut off at the image's edge.
    painter.drawEllipse(badge.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2));
    // Smaller badges carry the colour alone: a side of 18 gives a diameter of 9 and no mark, a
    // side of 19 gives 10 and has one.
    if (look == ServiceLook::Attention && diameter >= 10) {
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(static_cast<int>(diameter * 0.75));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, QStringLiteral("!"));
    }
}

class StatusIconEngine : public QIconEngine {
  public:
    StatusIconEngine(QIcon base, ServiceLook look) : base_(std::move(base)), look_(look) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // From here on sizes are in device pixels: 22 at scale 1.5 is drawn as 33.
        const QSize device = size * scale;
        if (device.isEmpty())
            return QPixmap();
        QImage image(device, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The base icon fills the square, centred, whatever sizes it comes in.
            const QPixmap drawn = base_.pixmap(device, mode, state);
            // This painter must end with the block: greyOut writes to the pixels directly, and
            // drawBadge opens a painter of its own on the same image.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // A 32 by 16 pixmap in a square of 22 becomes 22 by 11, placed 5 pixels down.
            const QSize fitted = drawn.size().scaled(device, Qt::KeepAspectRatio);
            const QRect target((device.width() - fitted.width()) / 2,
                               (device.height() - fitted.height()) / 2, fitted.width(),
                               fitted.height());
            painter.drawPixmap(target, drawn);
        }
        if (look_ == ServiceLook::Unreachable) {
            greyOut(image);
        } else {
            drawBadge(image, look_);
        }
        QPixmap result = QPixmap::fromImage(std::move(image));
        // Set only now, since a ratio on the image would have scaled the painters' coordinates as
        // well.
        result.setDevicePixelRatio(scale);
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }

    // Every size is drawn to order, so the one asked for is the one given.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return base_.availableSizes(mode, state);
    }

    QIconEngine* clone() const override { return new StatusIconEngine(base_, look_); }
    QString key() const override { return QStringLiteral("vorna-status"); }

  private:
    QIcon base_;
    ServiceLook look_;
};

}  // namespace

QIcon statusIcon(const QIcon& base, ServiceLook look) {
    // The QIcon takes ownership of the engine.
    return QIcon(new StatusIconEngine(base, look));
}

}  // namespace vorna
