#include "app/windows/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <mutex>

#include "core/log/logger.h"

namespace vorna {

namespace {

// pos moved so that a rectangle of size at pos lies inside area, as far as it fits; a
// rectangle larger than the area keeps its top-left corner inside it.
QPoint keptInside(QPoint pos, QSize size, QRect area) {
    if (area.isEmpty())
        return pos;
    const int x = std::max(area.left(), std::min(pos.x(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(pos.y(), area.bottom() + 1 - size.height()));
    return {x, y};
}

}  // namespace

void placeContentAt(QWidget* window, QPoint pos) {
    if (QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"))) {
        static std::once_flag said;
        std::call_once(
            said, [] { LogInfo("wayland: the compositor places the windows; a program cannot"); });
    }
    window->setGeometry(QRect(pos, window->size()));
}

QPoint mainWindowPlace(QRect available, QSize window) {
    const QPoint corner(available.x() + available.width() - window.width(),
                        available.y() + available.height() - 2 * window.height());
    return keptInside(corner, window, available);
}

QPoint besideMainWindowPlace(QRect main, QSize size, int leftOfMain, QRect available) {
    QPoint pos(main.x() - leftOfMain, main.y());
    // No room on the left: the right side, with the same gap between the two.
    const int gap = std::max(0, leftOfMain - size.width());
    if (!available.isEmpty() && pos.x() < available.left())
        pos.setX(main.x() + main.width() + gap);
    return keptInside(pos, size, available);
}

QRect availableAreaFor(const QWidget* window) {
    QScreen* screen = window != nullptr && window->isVisible() ? window->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace vorna
