#include "app/windows/custom_button.h"

#include <QLayout>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace vorna {

namespace {
// Network names come from the service: shown as they are, never as a mnemonic.
QString withoutMnemonic(QString text) {
    return text.replace('&', QStringLiteral("&&"));
}
}  // namespace

CustomButton::CustomButton(const std::string& text, std::optional<SZtNetwok> net, QWidget* parent)
    : QPushButton(withoutMnemonic(QString::fromStdString(text)), parent),
      Net(std::move(net)),
      text_(text) {
    // The list's width is the window's: a long network name must not widen the whole content
    // (every centred text would move out of sight); the button shortens its face instead.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

void CustomButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    fitText();
}

void CustomButton::fitText() {
    const QString full = QString::fromStdString(text_);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style's padding around a label of any (large) width.
    constexpr int kProbe = 10000;
    const int padding =
        style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(kProbe, 1), this).width() -
        kProbe;
    const QString shown =
        fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, width() - padding));
    setText(withoutMnemonic(shown));
    elided_ = shown != full;
    updateToolTip();
}

void CustomButton::setDetail(const QString& detail) {
    if (detail == detail_)
        return;
    detail_ = detail;
    updateToolTip();
}

void CustomButton::updateToolTip() {
    QString lines = elided_ ? QString::fromStdString(text_) : QString();
    if (!detail_.isEmpty())
        lines += (lines.isEmpty() ? QString() : QStringLiteral("\n")) + detail_;
    setToolTip(lines.isEmpty() ? QString()
                               : "<p style='white-space:pre'>" + lines.toHtmlEscaped() + "</p>");
}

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
    button->hide();
    button->deleteLater();
}

void removeButtonByNameContains(QWidget* box, std::string_view text) {
    for (CustomButton* button : listButtons(box)) {
        if (button->textUtf8().find(text) != std::string::npos) {
            removeButton(box, button);
            return;
        }
    }
}

}  // namespace vorna
