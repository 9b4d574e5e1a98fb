/*
 * Shows at most one problem at a time, with its next step, in a label above a button. The setters
 * only store what they are given and then call showText, which works out the text, the button and
 * the line's own visibility from all three stored values, so the setters can be called in any
 * order.
 */
#include "app/windows/access_line.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/windows/keyboard.h"
#include "app/windows/main_window_texts.h"
#include "app/windows/notices.h"

namespace vorna {

AccessLine::AccessLine(QWidget* parent) : QWidget(parent) {
    setObjectName("accessLine");
    label_ = new QLabel(this);
    label_->setObjectName("accessLine_label");
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    // The command to run by hand can be selected and copied.
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, noticeErrorColour());
    label_->setPalette(palette);

    button_ = new QPushButton(texts::accessButton(), this);
    button_->setObjectName("accessLine_btn");
    connect(button_, &QPushButton::clicked, this, &AccessLine::accessRequested);
    pressOnEnter(button_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(label_);
    column->addWidget(button_);
    // Nothing is wrong yet, and a setter given None returns early without reaching showText, so
    // without this the line would appear along with its parent.
    hide();
}

void AccessLine::setProblem(AccessProblem problem) {
    if (problem == problem_)
        return;
    problem_ = problem;
    showText();
}

void AccessLine::setServiceProblem(ServiceProblem problem) {
    if (problem == service_)
        return;
    service_ = problem;
    showText();
}

// The command outlasts a service problem: showText leaves it out meanwhile and brings it back once
// the service problem is None.
void AccessLine::setByHandCommand(const QString& command) {
    byHand_ = command;
    showText();
}

void AccessLine::showText() {
    QString text;
    if (service_ != ServiceProblem::None) {
        // Without a service there is no token to fetch: only the service's own next step.
        text =
            texts::serviceProblem(service_) + QLatin1Char('\n') + texts::serviceNextStep(service_);
        button_->hide();
    } else {
        text = texts::accessProblem(problem_);
        if (!byHand_.isEmpty())
            text += QLatin1Char('\n') + texts::accessByHand().arg(byHand_);
        // Either the command or the button is offered, never both.
        button_->setVisible(byHand_.isEmpty());
    }
    label_->setText(text);
    setVisible(service_ != ServiceProblem::None || problem_ != AccessProblem::None);
}

}  // namespace vorna
