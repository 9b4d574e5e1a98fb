#pragma once
// The main window's line above the service button while something keeps the program from the
// service, with the one next step: ZeroTier One not installed (install it), stopped (the
// service button below starts it), or not letting this program in (a button that gets the user
// a copy of the token). It stays until a refresh finds the service again; hidden otherwise.
#include <QWidget>

#include "core/service/service_state.h"
#include "core/service/service_summary.h"

class QLabel;
class QPushButton;

namespace vorna {

class AccessLine : public QWidget {
    Q_OBJECT
  public:
    explicit AccessLine(QWidget* parent = nullptr);

    void setProblem(AccessProblem problem);
    AccessProblem problem() const { return problem_; }
    // A service that is not there comes before its token: while it is set, the line says that.
    void setServiceProblem(ServiceProblem problem);
    ServiceProblem serviceProblem() const { return service_; }

    // Where the rights cannot be asked for from here: the line names the command that makes
    // the copy by hand, in place of the button.
    void setByHandCommand(const QString& command);

    QLabel* label() const { return label_; }
    QPushButton* button() const { return button_; }

  signals:
    // The button was tapped.
    void accessRequested();

  private:
    void showText();

    AccessProblem problem_ = AccessProblem::None;
    ServiceProblem service_ = ServiceProblem::None;
    QString byHand_;
    QLabel* label_;
    QPushButton* button_;
};

}  // namespace vorna
