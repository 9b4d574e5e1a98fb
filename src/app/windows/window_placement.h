#pragma once
// Window positions mean the top-left corner of a window's content area, in whole screen
// pixels, whatever frame the window system adds around it.
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace vorna {

// Places the window's content area at pos, keeping its size. A window not shown yet appears
// there when it is first shown.
inline void placeContentAt(QWidget* window, QPoint pos) {
    window->setGeometry(QRect(pos, window->size()));
}

}  // namespace vorna
