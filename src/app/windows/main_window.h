#pragma once
// The main window w: the join field, the connected and saved lists, the service button, and
// the status line at the bottom. Other parts of the program change it through the intent
// methods below; taps on list buttons come out as signals.
#include <QWidget>
#include <string>
#include <vector>

#include "app/threads/gui_handoff.h"
#include "app/windows/service_button.h"
#include "app/windows/status_line.h"
#include "core/service/records.h"
#include "core/service/service_commands.h"
#include "core/service/service_summary.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace vorna {

class AccessLine;
class CustomButton;
struct TokenFetch;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    // The window with its title and fixed size; its content comes from the create steps.
    MainWindow();
    ~MainWindow() override;

    // The status line, the content box, its scrolling container, the join entry and button.
    void createJoinWidgets();
    void createServiceButton();
    void createLists();
    // One saved button per entry, in the entries' order.
    void fillSavedList(const std::vector<SZtSave>& saves);
    // A tap on the service button starts or stops the service by its text, through services.
    void connectServiceButton(ServiceManager services = {});
    // Puts the widgets into the content box in their order and makes it the window's content.
    void assembleContent();

    // A refresh's finding: the service button shows the state's text (serviceButtonText:
    // "Service RUNNING 点击停止", ...), and a tap then starts or stops the service by the state.
    // The same state as before changes nothing.
    void setServiceState(ServiceState state);
    // A refresh's networks: the saved buttons of these networks go, and the connected list
    // keeps exactly one button per network, in this order (syncConnectedList: a button whose
    // text is still wanted stays, with the new record); Tab then follows the layout. The same
    // networks as last time, with the lists untouched since, change nothing.
    void syncConnected(const std::vector<SZtNetwok>& networks);
    // Appends "<id> - <paddedName>" to the saved list.
    void addSaved(const std::string& id, const std::string& paddedName);
    // Removes the saved button of id; for an empty id (contained in every text) the button
    // opener instead, when it still exists.
    void removeSaved(const std::string& id, CustomButton* opener);
    void removeConnected(const std::string& id);
    // The join entry, the join button and both lists.
    void setNetworkControlsVisible(bool visible);
    // The status line at the bottom (the status consumer's time stamp, every second).
    void setStatusText(const QString& text);
    // The line above the service button (AccessLine): shown while the service does not let
    // this program in (a refresh's finding), with a button that gets the user a copy of the
    // token; hidden otherwise.
    void setAccessProblem(AccessProblem problem);
    // The same line, for a service that is not there: not installed, or stopped
    // (serviceProblemFor the service button's state, whether the API answered and whether the
    // service's home folder exists). While there is such a problem the line says it, before
    // any access problem.
    void setServiceFound(bool answered, bool homeExists);

    // Tab follows the window from top to bottom. Qt chains focus in the order widgets were
    // made, so list buttons made by a refresh would otherwise come last.
    void followLayoutInTabOrder();

    // Asks the window's workers to stop and waits for them (the program's end).
    void stopWork() { workers_.stopAndWait(); }

  signals:
    // The user's copy of the service token was written and loaded into the context.
    void accessInstalled();
    // A connected button was tapped and the service asked again (the window waited for it
    // without taking input); network is the copy the button carried.
    void connectedOpened(const SZtNetwok& network);
    // A saved button was tapped.
    void savedOpened(CustomButton* button);
    // The members of a connected network were asked for (its button's right-button menu).
    void membersOpened(const std::string& networkId);

  private:
    void joinNetwork();
    void tapServiceButton(const ServiceManager& services);
    // Asks for the administrator's rights once and makes the user's copy of the token.
    void getAccess();
    // The end of getAccess: the notice, and the token installed when it was read.
    void tokenFetched(const TokenFetch& fetch);
    void openConnected(CustomButton* button);

    // The widgets, each with its name as its object name.
    StatusLine* label_log = nullptr;
    QWidget* fullContainer = nullptr;
    QScrollArea* fullScroll = nullptr;
    QLineEdit* Text_joinNetworkID = nullptr;
    QPushButton* btn_joinNetwork = nullptr;
    QWidget* networkListContainer_Conn = nullptr;
    QWidget* networkListContainer_Disc = nullptr;
    QPushButton* oneServer_btn_status = nullptr;
    AccessLine* accessLine = nullptr;

    ServiceState serviceState_ = ServiceState::NotAsked;
    // The networks the lists were last brought in line with; false once the user's leave or
    // forget (or a saved button added) changed a list since.
    std::vector<SZtNetwok> syncedNetworks_;
    bool listsSynced_ = false;
    Workers workers_;  // waited for before the QWidget base deletes the widgets
};

}  // namespace vorna
