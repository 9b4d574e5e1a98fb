#pragma once
// Window positions mean the top-left corner of a window's content area, in whole screen
// pixels, whatever frame the window system adds around it. Places are kept inside the part of
// the screen that panels and docks leave free.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace vorna {

// Places the window's content area at pos, keeping its size. A window not shown yet appears
// there when it is first shown. Where the window system does not let a program place its
// windows (Wayland), that is logged once and the compositor decides.
void placeContentAt(QWidget* window, QPoint pos);

// The main window's place: its width and twice its height from the bottom-right corner of the
// free area (W - 280, H - 640 on a free 1920 x 1080 screen), moved inside that area where the
// area is too small for it.
QPoint mainWindowPlace(QRect available, QSize window);

// The place of a window of size beside the main window's content area main: leftOfMain
// pixels left of its left edge, level with its top; on its right side instead where the left
// side has no room, and in any case moved inside the free area.
QPoint besideMainWindowPlace(QRect main, QSize size, int leftOfMain, QRect available);

// The free area of the screen the window is on (the primary screen for one not shown yet);
// empty when there is no screen.
QRect availableAreaFor(const QWidget* window);

}  // namespace vorna
