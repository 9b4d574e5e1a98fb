#pragma once
// SIGINT and SIGTERM end the program as the tray's quit item does: the event loop returns
// and the main routine finishes normally.
#include <QObject>
#include <QTimer>

namespace vorna {

class QuitOnSignal : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers; a signal that arrives quits the application.
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

  private:
    QTimer poll_;
};

}  // namespace vorna
