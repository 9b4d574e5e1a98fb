#pragma once
// The list button of both network lists: a standard push button that carries a copy of the
// network record it stands for (connected list) or none (saved list).
#include <QMetaObject>
#include <QPushButton>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/service/records.h"

class QWidget;

namespace vorna {

class CustomButton : public QPushButton {
    Q_OBJECT
  public:
    CustomButton(const std::string& text, std::optional<SZtNetwok> net, QWidget* parent = nullptr);

    // Replaces the tap action (none: a tap does nothing).
    void setTapAction(std::function<void()> action);

    // More for the tool tip and the accessible description, below the whole text when that
    // does not fit (the connected list puts the network's addresses here). Empty: none.
    void setDetail(const QString& detail);

    // The network's status (a connected-list button): a coloured dot before the text, and the
    // status in the user's words in the tool tip and the accessible description.
    void setNetworkStatus(const std::string& status);

    // What a screen reader says of the button, beside its name (the whole text): plain text.
    // A saved-list button says it is saved, not joined.
    QString describe() const;

    // The text exactly as given, byte for byte. (QPushButton::text() holds it with every "&"
    // doubled: a single "&" would be taken for a mnemonic, hidden and bound to Alt+key.)
    const std::string& textUtf8() const { return text_; }

    std::optional<SZtNetwok> Net;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // The text starts at the left edge, after the status dot: the ids of all the list's
    // buttons stand in one column, whatever the length of the names after them (a centred
    // text would move with its length).
    void paintEvent(QPaintEvent* event) override;

  private:
    // Shows the whole text, or, when the button is too narrow for it, its start with an
    // ellipsis and the whole text as the tool tip.
    void fitText();

    // The tool tip and the accessible name and description.
    void updateDescriptions();

    std::string text_;
    QString shown_;  // what the face shows: the text, or its start with an ellipsis
    bool elided_ = false;
    QString detail_;
    QString status_;  // the network's status in the user's words; empty: a saved button
    QMetaObject::Connection tap_;
};

CustomButton* ButtonNet(const std::string& text, std::function<void()> tapped,
                        std::optional<SZtNetwok> net);

// A list is a widget whose vertical box layout holds the list's buttons.
QWidget* makeButtonList(QWidget* parent = nullptr);

// The list's CustomButtons, top to bottom.
std::vector<CustomButton*> listButtons(QWidget* box);

void appendButton(QWidget* box, CustomButton* button);

// Removes the first CustomButton of the box whose text contains text (byte for byte).
void removeButtonByNameContains(QWidget* box, std::string_view text);

// Removes this button from the box.
void removeButton(QWidget* box, CustomButton* button);

}  // namespace vorna
