#pragma once
// The network control window: the connected view (details, the four permissions, leave) and
// the saved view (connect, forget) of one network, beside the main window.
#include <QPointer>
#include <QWidget>
#include <string>

#include "app/worker_set.h"
#include "core/service/local_api.h"
#include "core/service/records.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vorna {

class CustomButton;
class MainWindow;

class NetworkControlWindow : public QWidget {
    Q_OBJECT
  public:
    // The window, its labels, check boxes and buttons; the main window gives the position
    // and the lists the actions change.
    explicit NetworkControlWindow(MainWindow& mainWindow);
    ~NetworkControlWindow() override;

    // Fills the window with one view (hidden until the opening shows it).
    void showConnectContainer();
    void showDisConnContainer();

    // Tap actions of the list buttons.
    void openConnected(CustomButton* btn_network);
    void openSaved(CustomButton* btn_network);
    void wireConnectedButton(CustomButton* button);
    void wireSavedButton(CustomButton* button);

    // Tap actions of the leave and forget buttons; the main routine connects them once the
    // lists exist.
    void connectListActions();

    QVBoxLayout* networkContainer = nullptr;
    QLabel* networkWS_Label_Network = nullptr;
    QLabel* networkWS_Label_Ethernet = nullptr;
    QLabel* networkWS_Label_Device = nullptr;
    QLabel* networkWS_Label_Type = nullptr;
    QLabel* networkWS_Label_Status = nullptr;
    QCheckBox* check_Allow_Managed = nullptr;
    QCheckBox* check_Allow_Global_IPs = nullptr;
    QCheckBox* check_Allow_Default_Router = nullptr;
    QCheckBox* check_Allow_DNS_Config = nullptr;
    QPushButton* networkWS_btn_Disconnect = nullptr;
    QPushButton* networkWS_btn_ReConnect = nullptr;
    QPushButton* networkWS_btn_Forget = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void fillWith(std::initializer_list<QWidget*> widgets);
    void placeBesideMainWindow(int leftOfMain);
    void showConnected(const SZtNetwok& network);
    void watchPermission(QCheckBox* box, ReqKind kind);
    void reconnect();
    void forget();
    void leave();

    MainWindow& main_;
    QPointer<CustomButton> savedButton_;  // the saved button that opened the saved view
    WorkerSet workers_;
};

}  // namespace vorna
