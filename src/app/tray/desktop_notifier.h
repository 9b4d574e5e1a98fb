#pragma once
// Notifications on the desktop. They go to the desktop's notification service, with the
// program's name and icon, each taking the place of the one before it on the same subject (a
// network, the service) instead of piling up; only where no notification service answers do
// they fall back to the tray icon's balloon.
#include <QIcon>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "app/threads/gui_handoff.h"
#include "platform/platform.h"

namespace vorna {

class DesktopNotifier : public QObject {
    Q_OBJECT
  public:
    // What shows a notification where no notification service answers (the tray's balloon);
    // may be empty.
    using Fallback = std::function<void(const QString& summary, const QString& body, bool warning)>;
    // The service is asked through send; tests give a fake.
    using Send = std::function<Result<uint32_t>(const platform::DesktopNotification&)>;

    DesktopNotifier(const QIcon& icon, Fallback fallback, Send send = {},
                    QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // Shows a notification on subject. GUI thread; the service is asked on a worker thread.
    void notify(const std::string& subject, const QString& summary, const QString& body,
                bool warning);

  signals:
    // Once each notification has been shown: through the service (true) or the fallback.
    void shown(bool byService);

  private:
    void finish(const std::string& subject, const QString& summary, const QString& body,
                bool warning, const Result<uint32_t>& sent);

    platform::NotificationImage image_;
    Fallback fallback_;
    Send send_;
    std::map<std::string, uint32_t> shownIds_;  // the service's id of each subject's last one
    bool serviceAnswered_ = true;               // the last attempt's outcome, logged on change
    Workers workers_;                           // last: ends before the members it uses
};

}  // namespace vorna
