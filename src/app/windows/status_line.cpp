#include "app/windows/status_line.h"

#include <QApplication>

namespace vorna {

StatusLine::StatusLine(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

bool StatusLine::selectable() const {
    return textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
}

void StatusLine::enterEvent(QEnterEvent* event) {
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    QLabel::enterEvent(event);
}

void StatusLine::showStatus(const QString& text) {
    // A selection being made (the drag may leave the line) and the line's context menu (the
    // mouse is over the menu then) keep the text control they work on.
    if (selectable() && !underMouse() && !hasSelectedText() &&
        QApplication::activePopupWidget() == nullptr) {
        setTextInteractionFlags(Qt::NoTextInteraction);
    }
    setText(text);
}

}  // namespace vorna
