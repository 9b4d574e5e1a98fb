#pragma once
// SIGINT and SIGTERM (on Windows: Control+C and the console's closing) end the program as the
// tray's quit item does: the event loop returns and the main routine finishes normally.
#include <QObject>
#include <memory>

namespace vorna {

namespace platform {
class QuitRequestWatch;
}

class QuitOnSignal : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers; a signal that arrives quits the application.
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

  private:
    std::unique_ptr<platform::QuitRequestWatch> watch_;
};

}  // namespace vorna
