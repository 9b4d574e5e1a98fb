#pragma once
// Keyboard and screen-reader use of the windows beyond what Qt's widgets do by themselves:
// Enter presses a focused button as Space does (Qt gives Enter to buttons in dialogs only),
// Escape closes a window as its close request does, and the program's windows are frames.
class QAbstractButton;
class QWidget;

namespace vorna {

// Enter and Return press button (a push button or a check box) while it has the focus.
void pressOnEnter(QAbstractButton* button);

// The same for every button that is a child of parent now.
void pressOnEnterInside(QWidget* parent);

// Escape anywhere in window asks it to close, as its title bar's close button does.
void closeOnEscape(QWidget* window);

// A screen reader sees window as a frame named by its title (its accessible name where it has
// one). Qt gives a plain top-level widget the role of a client area, which readers do not
// announce as a window.
void announceAsWindow(QWidget* window);

}  // namespace vorna
