#pragma once
// Transient notices: a bold one-line (or multi-line) label in a small frameless pop-up that
// lies over a window's content and hides itself after a while. Several may be visible at
// once; each is hidden by its own timer. A click of either mouse button anywhere on the
// window closes every notice on it and is not passed on to the control under the pointer.
#include <QColor>
#include <QString>

class QWidget;

namespace vorna {

enum class Importance { Standard, Error };

// Object name of every notice pop-up (for finding them among a window's children).
inline constexpr char kNoticeObjectName[] = "vornaNotice";

// Text colour of a notice of error importance.
QColor noticeErrorColour();

// Shows text on window for 1 second with its top-left corner at (45, 0) of the content.
// Callable from any thread; returns at once.
void showPupWin(QWidget* window, const QString& text, Importance importance);

// The same at (360, 320) for the given number of seconds.
void showPupWinIfo(QWidget* window, const QString& text, Importance importance, int seconds);

}  // namespace vorna
