#pragma once
// The main window's status line: one line of plain text that the status consumer replaces
// every second, which the user may select with the mouse.
//
// A label whose text can be selected keeps a text document behind it and builds and lays it
// out anew for every text. Selecting needs the mouse over the line, so the line becomes
// selectable when the mouse comes over it, and plain again with the first new text after the
// mouse has left (a new text ends any selection anyway). A plain label draws the same pixels:
// nothing changes to the eye.
#include <QLabel>

namespace vorna {

class StatusLine : public QLabel {
    Q_OBJECT
  public:
    explicit StatusLine(const QString& text, QWidget* parent = nullptr);

    // Replaces the text; the line stops being selectable when nobody is selecting.
    void showStatus(const QString& text);
    bool selectable() const;

  protected:
    void enterEvent(QEnterEvent* event) override;
};

}  // namespace vorna
