#pragma once
// The network control window: the connected view (details, the four permissions, leave) and
// the saved view (connect, forget) of one network, beside the main window. Leave and forget
// change the main window's lists through the signals below.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/threads/gui_handoff.h"
#include "core/service/local_api.h"
#include "core/service/records.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vorna {

class CustomButton;

class NetworkControlWindow : public QWidget {
    Q_OBJECT
  public:
    // The window, its labels, check boxes and buttons; it opens beside mainWindow.
    explicit NetworkControlWindow(const QWidget& mainWindow);

    // Fills the window with one view (hidden until the opening shows it).
    void showConnectContainer();
    void showDisConnContainer();

    // The connected view of network, beside the main window.
    void showConnected(const SZtNetwok& network);
    // The saved view of the network a saved button stands for.
    void openSaved(CustomButton* btn_network);

    // Tap actions of the leave and forget buttons; the main routine connects them once the
    // lists exist.
    void connectListActions();

    // A refresh's networks, while the connected view is open: its details and permissions
    // follow the service's record (a box whose change is on its way to the service is left as
    // the user set it); it closes when its network is no longer listed or serviceGone.
    void followRefresh(const std::vector<SZtNetwok>& networks, bool serviceGone);

    // Asks the window's workers to stop and waits for them (the program's end).
    void stopWork() { workers_.stopAndWait(); }

  signals:
    // The network id was left: its connected button goes, a saved button with the saved name
    // (padded, or empty) comes.
    void networkLeft(const std::string& id, const std::string& paddedName);
    // The network id was forgotten; opener is the saved button that opened the view, if it
    // still exists.
    void networkForgotten(const std::string& id, CustomButton* opener);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The window's title (the network's name) and its accessible name.
    void setTitle(const std::string& name, const std::string& id);
    // The details, the boxes (but those being sent) and the title of network.
    void showDetails(const SZtNetwok& network);
    void fillWith(std::initializer_list<QWidget*> widgets);
    void placeBesideMainWindow(int leftOfMain);
    void watchPermission(QCheckBox* box, ReqKind kind);
    void reconnect();
    void forget();
    void leave();

    // The layout and the widgets, each with its name as its object name.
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

    const QWidget& main_;
    QPointer<CustomButton> savedButton_;  // the saved button that opened the saved view
    std::optional<SZtNetwok> shown_;      // the connected view's record; none: the saved view
    std::set<QCheckBox*> sending_;        // boxes whose change is on its way to the service
    Workers workers_;
};

}  // namespace vorna
