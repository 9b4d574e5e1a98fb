/*
 * Implements a button that carries a network record and one replaceable tap action, and the
 * helpers that keep such buttons in a box. The box's layout is the only record of membership and
 * order: listButtons reads it, and the removal helpers work from that copy.
 */
#include "app/custom_button.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <utility>

namespace vorna {

namespace {
// Network names come from the service: shown as they are, never as a mnemonic.
QString shownText(const std::string& text) {
    // Qt takes a single & as a mnemonic mark, so "R&D" is passed as "R&&D" and drawn as "R&D".
    return QString::fromStdString(text).replace('&', QStringLiteral("&&"));
}
}  // namespace

CustomButton::CustomButton(const std::string& text, std::optional<SZtNetwok> net, QWidget* parent)
    : QPushButton(shownText(text), parent), Net(std::move(net)), text_(text) {}

// Replaces the earlier action, so one click never runs two; an empty function leaves the button
// without one.
void CustomButton::setTapAction(std::function<void()> action) {
    if (tap_)
        disconnect(tap_);
    tap_ = {};
    if (action)
        tap_ = connect(this, &QPushButton::clicked, this, std::move(action));
}

CustomButton* ButtonNet(const std::string& text, std::function<void()> tapped,
                        std::optional<SZtNetwok> net) {
    auto* button = new CustomButton(text, std::move(net));
    button->setTapAction(std::move(tapped));
    return button;
}

QWidget* makeButtonList(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return box;
}

// Returns a separate vector in layout order, so callers can remove buttons while looping over it.
std::vector<CustomButton*> listButtons(QWidget* box) {
    std::vector<CustomButton*> buttons;
    QLayout* layout = box->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* button = qobject_cast<CustomButton*>(layout->itemAt(i)->widget())) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

void appendButton(QWidget* box, CustomButton* button) {
    box->layout()->addWidget(button);
}

// The button may be the one whose tap is running right now, so it is deleted later.
void removeButton(QWidget* box, CustomButton* button) {
    if (box->layout()->indexOf(button) < 0)
        return;
    box->layout()->removeWidget(button);
    // Until the event loop deletes it, the button is still a child of the box and would stay
    // visible outside the layout.
    button->hide();
    button->deleteLater();
}

// Removes the first match in layout order only; without a match nothing changes.
void removeButtonByNameContains(QWidget* box, std::string_view text) {
    for (CustomButton* button : listButtons(box)) {
        if (button->textUtf8().find(text) != std::string::npos) {
            removeButton(box, button);
            return;
        }
    }
}

void clearButtons(QWidget* box) {
    for (CustomButton* button : listButtons(box))
        removeButton(box, button);
}

}  // namespace vorna
