#include "app/windows/custom_button.h"

#include <QCoreApplication>
#include <QLayout>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "app/windows/keyboard.h"
#include "app/windows/network_state.h"

namespace vorna {

namespace {
// Between the status dot and the text.
constexpr int kIconGap = 4;

// Network names come from the service: shown as they are, never as a mnemonic.
QString withoutMnemonic(QString text) {
    return text.replace('&', QStringLiteral("&&"));
}
}  // namespace

CustomButton::CustomButton(const std::string& text, std::optional<SZtNetwok> net, QWidget* parent)
    : QPushButton(withoutMnemonic(QString::fromStdString(text)), parent),
      Net(std::move(net)),
      text_(text),
      shown_(QString::fromStdString(text)) {
    // The list's width is the window's: a long network name must not widen the whole content
    // (every centred text would move out of sight); the button shortens its face instead.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    if (!Net)
        setIcon(savedNetworkIcon());
    pressOnEnter(this);
    updateDescriptions();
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
    int padding =
        style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(kProbe, 1), this).width() -
        kProbe;
    if (!icon().isNull())
        padding += iconSize().width() + kIconGap;
    shown_ = fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, width() - padding));
    setText(withoutMnemonic(shown_));
    elided_ = shown_ != full;
    updateDescriptions();
}

void CustomButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the button itself (bevel, hover, press, focus); the label comes after.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (isDown() || isChecked()) {
        contents.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    if (!icon().isNull()) {
        const QPixmap dot = icon().pixmap(iconSize(), devicePixelRatio(),
                                          isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const QRect place(contents.left(), contents.center().y() - iconSize().height() / 2,
                          iconSize().width(), iconSize().height());
        style()->drawItemPixmap(&painter, place, Qt::AlignCenter, dot);
        contents.setLeft(place.right() + 1 + kIconGap);
    }
    // No mnemonic: every character of the text is shown as it is.
    style()->drawItemText(&painter, contents, Qt::AlignLeft | Qt::AlignVCenter, palette(),
                          isEnabled(), shown_, QPalette::ButtonText);
}

void CustomButton::setDetail(const QString& detail) {
    if (detail == detail_)
        return;
    detail_ = detail;
    updateDescriptions();
}

void CustomButton::setNetworkStatus(const std::string& status) {
    const QString words = networkStatusText(status);
    if (words == status_ && !icon().isNull())
        return;
    status_ = words;
    const bool hadIcon = !icon().isNull();
    setIcon(networkStateIcon(status));
    if (!hadIcon)
        fitText();  // the dot takes room from the text
    updateDescriptions();
    update();
}

QString CustomButton::describe() const {
    QStringList lines;
    if (!status_.isEmpty()) {
        lines << QCoreApplication::translate("CustomButton", "状态: %1").arg(status_);
    } else if (!Net) {
        lines << QCoreApplication::translate("CustomButton", "已保存, 未加入");
    }
    if (!detail_.isEmpty())
        lines << detail_;
    return lines.join(QLatin1Char('\n'));
}

void CustomButton::updateDescriptions() {
    const QString full = QString::fromStdString(text_);
    QStringList lines;
    if (elided_)
        lines << full;
    if (!status_.isEmpty())
        lines << QCoreApplication::translate("CustomButton", "状态: %1").arg(status_);
    if (!detail_.isEmpty())
        lines << detail_;
    const QString tip = lines.join(QLatin1Char('\n'));
    // Rich text keeps the lines' blanks; the texts in it are escaped.
    setToolTip(tip.isEmpty() ? QString()
                             : "<p style='white-space:pre'>" + tip.toHtmlEscaped() + "</p>");
    // A screen reader gets plain text: the whole text as the name, not the tool tip's markup.
    setAccessibleName(full);
    setAccessibleDescription(describe());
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
