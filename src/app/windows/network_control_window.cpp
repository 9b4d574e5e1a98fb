#include "app/windows/network_control_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/windows/custom_button.h"
#include "app/windows/keyboard.h"
#include "app/windows/window_placement.h"
#include "base/text.h"
#include "core/log/logger.h"
#include "core/report/visual_width.h"
#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "core/service/saved_networks.h"

namespace vorna {

namespace {

QLabel* detailLabel(const char* objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(false);
    // The values come from the service: shown as text, never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QCheckBox* permissionBox(const char* objectName, const QString& text) {
    auto* box = new QCheckBox(text);
    box->setObjectName(objectName);
    return box;
}

QString labelText(const QString& word, const std::string& value) {
    return word + "\t: " + QString::fromStdString(value);
}

// The name as a saved button shows it: after the first " - ", without its padding.
std::string savedName(const std::string& text) {
    const size_t dash = text.find(" - ");
    if (dash == std::string::npos)
        return {};
    const std::string rest = text.substr(dash + 3);
    const size_t first = rest.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : rest.substr(first);
}

}  // namespace

NetworkControlWindow::NetworkControlWindow(const QWidget& mainWindow) : main_(mainWindow) {
    setWindowTitle(" ");
    announceAsWindow(this);
    networkContainer = new QVBoxLayout(this);
    networkContainer->setObjectName("networkContainer");
    networkContainer->setContentsMargins(8, 8, 8, 8);

    networkWS_Label_Network = detailLabel("networkWS_Label_Network");
    networkWS_Label_Ethernet = detailLabel("networkWS_Label_Ethernet");
    networkWS_Label_Device = detailLabel("networkWS_Label_Device");
    networkWS_Label_Type = detailLabel("networkWS_Label_Type");
    networkWS_Label_Status = detailLabel("networkWS_Label_Status");

    networkWS_btn_Disconnect =
        new QPushButton(QCoreApplication::translate("NetworkControlWindow", "离开"));
    networkWS_btn_Disconnect->setObjectName("networkWS_btn_Disconnect");

    check_Allow_Managed = permissionBox(
        "check_Allow_Managed",
        QCoreApplication::translate("NetworkControlWindow", "Allow Managed Addresses"));
    check_Allow_Global_IPs = permissionBox(
        "check_Allow_Global_IPs",
        QCoreApplication::translate("NetworkControlWindow", "Allow Assignment of Global IPs"));
    check_Allow_Default_Router = permissionBox(
        "check_Allow_Default_Router",
        QCoreApplication::translate("NetworkControlWindow", "Allow Default Router Override"));
    check_Allow_DNS_Config = permissionBox(
        "check_Allow_DNS_Config",
        QCoreApplication::translate("NetworkControlWindow", "Allow DNS Configuration"));
    watchPermission(check_Allow_Managed, ReqAllowManaged);
    watchPermission(check_Allow_Global_IPs, ReqAllowGlobal);
    watchPermission(check_Allow_Default_Router, ReqAllowDefault);
    watchPermission(check_Allow_DNS_Config, ReqAllowDNS);

    networkWS_btn_ReConnect =
        new QPushButton(QCoreApplication::translate("NetworkControlWindow", " 连接 "));
    networkWS_btn_ReConnect->setObjectName("networkWS_btn_ReConnect");
    connect(networkWS_btn_ReConnect, &QPushButton::clicked, this, &NetworkControlWindow::reconnect);
    networkWS_btn_Forget =
        new QPushButton(QCoreApplication::translate("NetworkControlWindow", " 忘记 "));
    networkWS_btn_Forget->setObjectName("networkWS_btn_Forget");

    // Widgets of the view not shown wait here, hidden, owned by the window.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             networkWS_Label_Network, networkWS_Label_Ethernet, networkWS_Label_Device,
             networkWS_Label_Type, networkWS_Label_Status, check_Allow_Managed,
             check_Allow_Global_IPs, check_Allow_Default_Router, check_Allow_DNS_Config,
             networkWS_btn_Disconnect, networkWS_btn_ReConnect, networkWS_btn_Forget}) {
        widget->setParent(this);
        widget->hide();
    }
    pressOnEnterInside(this);
    closeOnEscape(this);
}

void NetworkControlWindow::connectListActions() {
    connect(networkWS_btn_Forget, &QPushButton::clicked, this, &NetworkControlWindow::forget);
    connect(networkWS_btn_Disconnect, &QPushButton::clicked, this, &NetworkControlWindow::leave);
}

void NetworkControlWindow::closeEvent(QCloseEvent* event) {
    hide();
    event->ignore();
}

void NetworkControlWindow::fillWith(std::initializer_list<QWidget*> widgets) {
    while (QLayoutItem* item = networkContainer->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->hide();
        delete item;
    }
    for (QWidget* widget : widgets) {
        networkContainer->addWidget(widget);
        widget->show();
    }
    networkContainer->activate();
}

void NetworkControlWindow::showConnectContainer() {
    hide();
    fillWith({networkWS_Label_Network, networkWS_Label_Ethernet, networkWS_Label_Device,
              networkWS_Label_Type, networkWS_Label_Status, check_Allow_Managed,
              check_Allow_Global_IPs, check_Allow_Default_Router, check_Allow_DNS_Config,
              networkWS_btn_Disconnect});
    // A wish, as with every resize of a window with a layout: the window never gets smaller
    // than its content. "Allow Assignment of Global IPs" alone needs about 220 px at a readable
    // size, so the window grows to fit; it stays narrower than the 295 px that separate it from
    // the main window.
    resize(140, 240);
}

void NetworkControlWindow::showDisConnContainer() {
    hide();
    fillWith({networkWS_Label_Network, networkWS_btn_ReConnect, networkWS_btn_Forget});
    resize(140, 80);  // grows to fit the network label, still narrower than 220 px
    LogInfo("networkWS.showDisConn()");
}

void NetworkControlWindow::placeBesideMainWindow(int leftOfMain) {
    // A window's geometry is its content area on the screen. The window is at least as large
    // as its content needs, whatever size it was asked for.
    const QSize size = this->size().expandedTo(minimumSizeHint());
    placeContentAt(
        this, besideMainWindowPlace(main_.geometry(), size, leftOfMain, availableAreaFor(&main_)));
}

void NetworkControlWindow::setTitle(const std::string& name, const std::string& id) {
    setWindowTitle(QString::fromStdString(name));
    // A screen reader names the window by its network also when it has no name.
    setAccessibleName(QCoreApplication::translate("NetworkControlWindow", "网络 %1")
                          .arg(QString::fromStdString(name.empty() ? id : name)));
}

void NetworkControlWindow::showDetails(const SZtNetwok& network) {
    networkWS_Label_Network->setText(
        labelText(QCoreApplication::translate("NetworkControlWindow", "网络"), network.Nwid));
    const std::pair<QCheckBox*, bool> boxes[] = {
        {check_Allow_Managed, network.AllowManaged},
        {check_Allow_Global_IPs, network.AllowGlobal},
        {check_Allow_Default_Router, network.AllowDefault},
        {check_Allow_DNS_Config, network.AllowDNS},
    };
    for (const auto& [box, on] : boxes) {
        if (!sending_.contains(box))
            box->setChecked(on);
    }
    networkWS_Label_Ethernet->setText(labelText(
        QCoreApplication::translate("NetworkControlWindow", "网口"), network.PortDeviceName));
    networkWS_Label_Device->setText(
        labelText(QCoreApplication::translate("NetworkControlWindow", "MAC"), network.Mac));
    networkWS_Label_Type->setText(
        labelText(QCoreApplication::translate("NetworkControlWindow", "类型"), network.Type));
    networkWS_Label_Status->setText(
        labelText(QCoreApplication::translate("NetworkControlWindow", "状态"), network.Status));
    setTitle(network.Name, network.Id);
    shown_ = network;
}

void NetworkControlWindow::showConnected(const SZtNetwok& network) {
    sending_.clear();
    showDetails(network);
    showConnectContainer();
    placeBesideMainWindow(280 + 15);
    show();
    LogInfo("networkWS.showConnect()");
}

void NetworkControlWindow::followRefresh(const std::vector<SZtNetwok>& networks, bool serviceGone) {
    if (!shown_ || !isVisible())
        return;
    if (serviceGone) {
        LogInfo("networkWS: the service stopped, the window closes");
        hide();
        return;
    }
    const auto listed = std::find_if(networks.begin(), networks.end(),
                                     [&](const SZtNetwok& n) { return n.Id == shown_->Id; });
    if (listed == networks.end()) {
        LogInfo("networkWS: " + shown_->Id + " is no longer listed, the window closes");
        hide();
        return;
    }
    if (*listed != *shown_)
        showDetails(*listed);
}

void NetworkControlWindow::openSaved(CustomButton* btn_network) {
    savedButton_ = btn_network;
    shown_.reset();
    showDisConnContainer();
    placeBesideMainWindow(220);
    const std::string text = btn_network->textUtf8();
    const std::vector<std::string> pieces = splitAtBlanks(text);
    if (pieces.size() < 3) {
        LogError("networkWS_btn_ReConnect.Err" + networkWS_btn_ReConnect->text().toStdString());
    } else {
        setTitle(savedName(text), pieces[0]);
        networkWS_Label_Network->setText(
            labelText(QCoreApplication::translate("NetworkControlWindow", "网络"), pieces[0]));
        ztCtrlInfo.setCurNwid(pieces[0]);
    }
    show();
}

void NetworkControlWindow::watchPermission(QCheckBox* box, ReqKind kind) {
    // clicked, not toggled: the opening sets the boxes without sending anything.
    // While the change is on its way, refreshes leave the box as the user set it.
    connect(box, &QCheckBox::clicked, this, [this, box, kind](bool checked) {
        const std::string id = ztCtrlInfo.curNwid();
        sending_.insert(box);
        workers_.run(
            [kind, id, checked] {
                if (const Outcome sent = ztCtrl(kind, id, checked); !sent)
                    LogError(sent.error());
            },
            this,
            [this, box] {
                sending_.erase(box);
                hide();
            });
    });
}

void NetworkControlWindow::reconnect() {
    hide();
    const std::string id = ztCtrlInfo.curNwid();
    workers_.run([id] {
        LogInfo("networkWS_btn_ReConnect");
        if (const Outcome sent = ztCtrl(ReqJoin, id); !sent)
            LogError(sent.error());
    });
}

void NetworkControlWindow::forget() {
    hide();
    const std::string id = ztCtrlInfo.curNwid();
    runHoldingWindow(
        this, workers_, [id] { (void)ztUpdateJson(savedNetworksFileName, id, "Delete"); },
        [this, id, opener = savedButton_] { emit networkForgotten(id, opener); });
}

void NetworkControlWindow::leave() {
    const std::string id = ztCtrlInfo.curNwid();
    // The network goes into the saved-networks file first; its saved button then shows the
    // name the file holds now, the one the next start shows too (a network joined since this
    // start is not in the start-up list). The service is told last, and the window goes when
    // all is done.
    workers_.run(
        [id] {
            (void)ztUpdateJson(savedNetworksFileName, id, "Add");
            std::optional<std::string> name = savedNetworkName(savedNetworksFileName, id);
            if (!name) {
                // The file could not be written or read: the name it held at start-up.
                for (const SZtSave& save : ztSaves) {
                    if (save.Id == id)
                        name = save.Name;
                }
            }
            return name ? rightAlignString(*name, 12) : std::string();
        },
        this,
        [this, id](const std::string& paddedName) {
            emit networkLeft(id, paddedName);
            workers_.run(
                [id] {
                    if (const Outcome left = ztCtrl(ReqLeave, id); !left)
                        LogError(left.error());
                },
                this, [this] { hide(); });
        });
}

}  // namespace vorna
