#include "app/windows/notices.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "app/threads/gui_handoff.h"

namespace vorna {
namespace {

constexpr QPoint kPupWinCorner{45, 0};
constexpr QPoint kPupWinIfoCorner{360, 320};

int liveNotices = 0;

void closeNotice(QWidget* notice) {
    if (notice->isHidden())
        return;
    notice->hide();
    notice->deleteLater();
}

// Watches every mouse press of the application while at least one notice exists. A press on
// a window that shows notices closes them all and is swallowed, together with the release
// that belongs to it, so the control under the pointer never sees the click.
class NoticeClickCatcher : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(target);
        if (widget == nullptr)
            return false;
        QWidget* window = widget->window();
        if (type == QEvent::MouseButtonRelease) {
            if (swallowReleaseOf_ == nullptr || swallowReleaseOf_ != window)
                return false;
            swallowReleaseOf_ = nullptr;
            return true;
        }
        // A new press: the release of a swallowed one is over, or never comes (Qt drops it when
        // the notice it was pressed on is already deleted).
        swallowReleaseOf_ = nullptr;
        if (liveNotices == 0)
            return false;
        bool closedAny = false;
        const auto notices = window->findChildren<QWidget*>(kNoticeObjectName);
        for (QWidget* notice : notices) {
            if (notice->isHidden())
                continue;
            closeNotice(notice);
            closedAny = true;
        }
        if (closedAny)
            swallowReleaseOf_ = window;
        return closedAny;
    }

  private:
    QPointer<QWidget> swallowReleaseOf_;
};

// Keeps a notice above the window's other children. A notice may be shown before the window has
// its content (the configuration notice at start-up); widgets added to the window later would
// otherwise be stacked over it and hide it.
class StayOnTop : public QObject {
  public:
    explicit StayOnTop(QWidget* notice) : QObject(notice), notice_(notice) {
        notice->parentWidget()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* /*window*/, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded)
            notice_->raise();
        return false;
    }

  private:
    QWidget* notice_;
};

void installClickCatcher() {
    static QPointer<NoticeClickCatcher> catcher;
    if (catcher)
        return;
    catcher = new NoticeClickCatcher(qApp);
    qApp->installEventFilter(catcher);
}

QWidget* makeNotice(QWidget* window, const QString& text, Importance importance) {
    auto* notice = new QFrame(window);
    notice->setObjectName(kNoticeObjectName);
    notice->setFrameShape(QFrame::StyledPanel);
    notice->setAutoFillBackground(true);

    auto* label = new QLabel(notice);
    // Notices carry texts from the service and the user (network ids, messages): never
    // interpret them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    if (importance == Importance::Error) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, noticeErrorColour());
        label->setPalette(palette);
    }

    auto* layout = new QHBoxLayout(notice);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(label);
    notice->adjustSize();

    ++liveNotices;
    QObject::connect(notice, &QObject::destroyed, [] { --liveNotices; });
    return notice;
}

void showNoticeNow(QWidget* window, const QString& text, Importance importance, QPoint corner,
                   int milliseconds) {
    installClickCatcher();
    QWidget* notice = makeNotice(window, text, importance);
    notice->move(corner);
    notice->raise();
    new StayOnTop(notice);
    notice->show();
    // The timer belongs to the notice: once a click has closed and deleted it, the timer is gone
    // with it.
    QTimer::singleShot(milliseconds, notice, [notice] { closeNotice(notice); });
}

void showNotice(QWidget* window, const QString& text, Importance importance, QPoint corner,
                int milliseconds) {
    // On the GUI thread the notice shows at once, for the code that follows to find.
    if (onGuiThread()) {
        showNoticeNow(window, text, importance, corner, milliseconds);
        return;
    }
    onGui(window, [window, text, importance, corner, milliseconds] {
        showNoticeNow(window, text, importance, corner, milliseconds);
    });
}

}  // namespace

QColor noticeErrorColour() {
    return QColor(0xd3, 0x2f, 0x2f);
}

void showPupWin(QWidget* window, const QString& text, Importance importance) {
    showNotice(window, text, importance, kPupWinCorner, 1000);
}

void showPupWinIfo(QWidget* window, const QString& text, Importance importance, int seconds) {
    // Clamped so the milliseconds fit an int; a day is longer than any notice needs.
    showNotice(window, text, importance, kPupWinIfoCorner, std::clamp(seconds, 0, 86400) * 1000);
}

}  // namespace vorna
