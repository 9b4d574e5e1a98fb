#include "app/windows/keyboard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>
#include <mutex>

namespace vorna {

namespace {

// One filter for every button of the program: a key press of Enter or Return on a focused,
// enabled button clicks it, as Space does.
class EnterPresses : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            key->modifiers() & ~Qt::KeypadModifier) {
            return false;
        }
        auto* button = qobject_cast<QAbstractButton*>(target);
        if (button == nullptr || !button->isEnabled() || key->isAutoRepeat())
            return false;
        button->click();
        return true;
    }
};

// Marks the windows the factory below answers for.
constexpr const char* kFrameProperty = "vornaAnnouncedAsWindow";

QAccessibleInterface* windowInterface(const QString& /*className*/, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || !widget->isWindow() || !widget->property(kFrameProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

EnterPresses* enterPresses() {
    static EnterPresses* filter = new EnterPresses(qApp);
    return filter;
}

}  // namespace

void pressOnEnter(QAbstractButton* button) {
    button->installEventFilter(enterPresses());
}

void pressOnEnterInside(QWidget* parent) {
    for (QAbstractButton* button : parent->findChildren<QAbstractButton*>())
        pressOnEnter(button);
}

void closeOnEscape(QWidget* window) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

void announceAsWindow(QWidget* window) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(windowInterface); });
    window->setProperty(kFrameProperty, true);
}

}  // namespace vorna
