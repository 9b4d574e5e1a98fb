#pragma once
// The main window w: the join field, the connected and saved lists, the service button, and
// the status line at the bottom.
#include <QWidget>
#include <functional>
#include <vector>

#include "app/worker_set.h"
#include "core/service/records.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace vorna {

class CustomButton;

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
    // One saved button per entry, in the entries' order; wireTap gives each its tap action.
    void fillSavedList(const std::vector<SZtSave>& saves,
                       const std::function<void(CustomButton*)>& wireTap);
    // A tap on the service button starts or stops the service by its text.
    void connectServiceButton();
    // Puts the widgets into the content box in their order and makes it the window's content.
    void assembleContent();

    // The join entry, the join button and both lists.
    void setNetworkControlsVisible(bool visible);

    // Tab follows the window from top to bottom. Qt chains focus in the order widgets were
    // made, so list buttons made by a refresh would otherwise come last.
    void followLayoutInTabOrder();

    // The window's content area on the screen, in whole pixels.
    QPoint contentPosition() const;

    QLabel* label_log = nullptr;
    QWidget* fullContainer = nullptr;
    QScrollArea* fullScroll = nullptr;
    QLineEdit* Text_joinNetworkID = nullptr;
    QPushButton* btn_joinNetwork = nullptr;
    QWidget* networkListContainer_Conn = nullptr;
    QWidget* networkListContainer_Disc = nullptr;
    QPushButton* oneServer_btn_status = nullptr;

    WorkerSet& workers() { return workers_; }

  private:
    void joinNetwork();
    void tapServiceButton();

    WorkerSet workers_;
};

}  // namespace vorna
