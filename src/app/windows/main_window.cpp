#include "app/windows/main_window.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "app/windows/access_line.h"
#include "app/windows/connected_list.h"
#include "app/windows/custom_button.h"
#include "app/windows/keyboard.h"
#include "app/windows/main_window_texts.h"
#include "app/windows/notices.h"
#include "app/windows/status_line.h"
#include "base/text.h"
#include "core/app_version.h"
#include "core/log/logger.h"
#include "core/report/visual_width.h"
#include "core/service/context.h"
#include "core/service/local_api.h"
#include "core/service/service_commands.h"
#include "core/service/token_copy.h"
#include "platform/platform.h"

namespace vorna {

namespace {

QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

MainWindow::MainWindow() {
    setWindowTitle(QString("VORNA ") + appVersion);
    resize(280, 320);
    setFixedSize(280, 320);
    announceAsWindow(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::createJoinWidgets() {
    label_log = new StatusLine("log:");
    label_log->setObjectName("label_log");
    label_log->setContentsMargins(6, 2, 6, 2);
    // The status line gets a new time stamp every second. At a fixed size (one line, the
    // window's width, as the layout gave it anyway) a new text only repaints the line; a
    // label that may change size makes Qt lay out the whole window again each time.
    label_log->setFixedSize(width(), label_log->sizeHint().height());

    fullContainer = new QWidget;
    fullContainer->setObjectName("fullContainer");
    auto* column = new QVBoxLayout(fullContainer);
    column->setContentsMargins(6, 6, 6, 6);

    fullScroll = new QScrollArea;
    fullScroll->setObjectName("fullScroll");
    fullScroll->setWidget(fullContainer);
    fullScroll->setWidgetResizable(true);
    fullScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fullScroll->setFrameShape(QFrame::NoFrame);

    Text_joinNetworkID = new QLineEdit;
    Text_joinNetworkID->setObjectName("Text_joinNetworkID");
    Text_joinNetworkID->setPlaceholderText(QCoreApplication::translate("MainWindow", "网络ID"));
    Text_joinNetworkID->setAccessibleName(QCoreApplication::translate("MainWindow", "网络ID"));
    Text_joinNetworkID->setAccessibleDescription(
        QCoreApplication::translate("MainWindow", "16 位十六进制数字; 按 Enter 加入网络"));
    // Enter in the entry joins, as the button beside it does.
    connect(Text_joinNetworkID, &QLineEdit::returnPressed, this, &MainWindow::joinNetwork);

    btn_joinNetwork = new QPushButton(QCoreApplication::translate("MainWindow", "加入网络"));
    btn_joinNetwork->setObjectName("btn_joinNetwork");
    connect(btn_joinNetwork, &QPushButton::clicked, this, &MainWindow::joinNetwork);
    pressOnEnter(btn_joinNetwork);
}

void MainWindow::createServiceButton() {
    oneServer_btn_status = new QPushButton(serviceButtonText(serviceState_));
    oneServer_btn_status->setObjectName("oneServer_btn_status");
    pressOnEnter(oneServer_btn_status);

    accessLine = new AccessLine;
    accessLine->setObjectName("accessLine");
    if (!platform::canAskForAdminRights()) {
        const std::string command = platform::manualTokenCopyCommand(platform::serviceHomeDir());
        if (!command.empty())
            accessLine->setByHandCommand(QString::fromStdString(command));
    }
    connect(accessLine, &AccessLine::accessRequested, this, &MainWindow::getAccess);
}

void MainWindow::createLists() {
    networkListContainer_Conn = makeButtonList();
    networkListContainer_Conn->setObjectName("networkListContainer_Conn");
    networkListContainer_Conn->setAccessibleName(
        QCoreApplication::translate("MainWindow", "已加入的网络"));
    networkListContainer_Disc = makeButtonList();
    networkListContainer_Disc->setObjectName("networkListContainer_Disc");
    networkListContainer_Disc->setAccessibleName(
        QCoreApplication::translate("MainWindow", "已保存的网络"));
}

void MainWindow::fillSavedList(const std::vector<SZtSave>& saves) {
    for (const SZtSave& save : saves) {
        const std::string name = rightAlignString(save.Name, 12);
        LogInfo("saveId->nName[" + name + "]");
        addSaved(save.Id, name);
    }
}

void MainWindow::connectServiceButton(ServiceManager services) {
    connect(oneServer_btn_status, &QPushButton::clicked, this,
            [this, services = std::move(services)] { tapServiceButton(services); });
}

void MainWindow::assembleContent() {
    auto* column = fullContainer->layout();
    column->addWidget(Text_joinNetworkID);
    column->addWidget(btn_joinNetwork);
    column->addWidget(separator());
    column->addWidget(networkListContainer_Conn);
    column->addWidget(separator());
    column->addWidget(networkListContainer_Disc);
    column->addWidget(separator());
    static_cast<QVBoxLayout*>(column)->addStretch(1);
    column->addWidget(accessLine);
    column->addWidget(oneServer_btn_status);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(fullScroll, 1);
    outer->addWidget(separator());
    outer->addWidget(label_log);
    followLayoutInTabOrder();
}

void MainWindow::followLayoutInTabOrder() {
    std::vector<QWidget*> order{Text_joinNetworkID, btn_joinNetwork};
    for (QWidget* list : {networkListContainer_Conn, networkListContainer_Disc}) {
        QLayout* items = list->layout();
        for (int i = 0; items != nullptr && i < items->count(); ++i) {
            if (QWidget* button = items->itemAt(i)->widget())
                order.push_back(button);
        }
    }
    order.push_back(accessLine->button());
    order.push_back(oneServer_btn_status);
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void MainWindow::setServiceState(ServiceState state) {
    if (state == serviceState_)
        return;
    serviceState_ = state;
    oneServer_btn_status->setText(serviceButtonText(state));
}

void MainWindow::syncConnected(const std::vector<SZtNetwok>& networks) {
    // The service answers the same list cycle after cycle; only a change of it, or of the lists
    // by the user since, has anything to do.
    if (listsSynced_ && networks == syncedNetworks_)
        return;
    for (const SZtNetwok& network : networks) {
        // An empty id is contained in every text: it would take an unrelated saved button.
        if (!network.Id.empty())
            removeButtonByNameContains(networkListContainer_Disc, network.Id);
    }
    syncConnectedList(
        networkListContainer_Conn, networks,
        [this](CustomButton* button) {
            button->setTapAction([this, button] { openConnected(button); });
        },
        [this](const std::string& networkId) { emit membersOpened(networkId); });
    followLayoutInTabOrder();
    syncedNetworks_ = networks;
    listsSynced_ = true;
}

void MainWindow::addSaved(const std::string& id, const std::string& paddedName) {
    CustomButton* button = ButtonNet(savedButtonText(id, paddedName), nullptr, std::nullopt);
    button->setTapAction([this, button] { emit savedOpened(button); });
    appendButton(networkListContainer_Disc, button);
    listsSynced_ = false;
}

void MainWindow::removeSaved(const std::string& id, CustomButton* opener) {
    listsSynced_ = false;
    if (!id.empty()) {
        removeButtonByNameContains(networkListContainer_Disc, id);
    } else if (opener != nullptr) {
        removeButton(networkListContainer_Disc, opener);
    }
}

void MainWindow::removeConnected(const std::string& id) {
    listsSynced_ = false;
    removeButtonByNameContains(networkListContainer_Conn, id);
}

void MainWindow::setNetworkControlsVisible(bool visible) {
    Text_joinNetworkID->setVisible(visible);
    btn_joinNetwork->setVisible(visible);
    networkListContainer_Disc->setVisible(visible);
    networkListContainer_Conn->setVisible(visible);
}

void MainWindow::setStatusText(const QString& text) {
    label_log->showStatus(text);
}

void MainWindow::setAccessProblem(AccessProblem problem) {
    accessLine->setProblem(problem);
}

void MainWindow::setServiceFound(bool answered, bool homeExists) {
    accessLine->setServiceProblem(serviceProblemFor(serviceState_, answered, homeExists));
}

void MainWindow::getAccess() {
    LogInfo("networkWS.getAccess()");
    accessLine->button()->setEnabled(false);
    workers_.run([](std::stop_token stop) { return fetchTokenCopy(std::move(stop)); }, this,
                 [this](TokenFetch fetch) { tokenFetched(fetch); });
}

void MainWindow::tokenFetched(const TokenFetch& fetch) {
    accessLine->button()->setEnabled(true);
    using Ending = platform::AdminTokenRead::Ending;
    if (fetch.ending == Ending::Read && !fetch.error) {
        LogInfo("networkWS.getAccess(): the token copy is written");
        showPupWin(this, texts::accessGranted(), Importance::Standard);
        emit accessInstalled();
        return;
    }
    const std::string reason = fetch.error ? fetch.error->text : std::string();
    LogError("networkWS.getAccess():", reason);
    QString notice;
    switch (fetch.ending) {
        case Ending::Cancelled:
            notice = texts::accessCancelled();
            break;
        case Ending::NotAuthorised:
            notice = texts::accessRefused();
            break;
        case Ending::Unavailable: {
            const std::string command =
                platform::manualTokenCopyCommand(platform::serviceHomeDir());
            if (!command.empty())
                accessLine->setByHandCommand(QString::fromStdString(command));
            [[fallthrough]];
        }
        default:
            notice = texts::accessFailed().arg(QString::fromStdString(reason));
    }
    showPupWin(this, notice, Importance::Error);
}

void MainWindow::openConnected(CustomButton* button) {
    if (!button->Net)
        return;
    const SZtNetwok record = *button->Net;
    // The request may take a while: this window waits for it without freezing the others.
    runHoldingWindow(
        this, workers_,
        [id = record.Id] {
            if (const Outcome refreshed = ztCtrl(ReqNetworks); !refreshed)
                LogError(refreshed.error());
            ztCtrlInfo.setCurNwid(id);
        },
        [this, record] { emit connectedOpened(record); });
}

void MainWindow::joinNetwork() {
    const std::string id = Text_joinNetworkID->text().toStdString();
    const bool foreign =
        std::any_of(id.begin(), id.end(), [](char c) { return hexDigitValue(c) < 0; });
    LogError(foreign ? "true" : "false");
    if (foreign || id.size() != 16) {
        showPupWin(this, QCoreApplication::translate("MainWindow", "错误:确认网络id格式!!!"),
                   Importance::Error);
        return;
    }
    showPupWin(
        this,
        QCoreApplication::translate("MainWindow", "已提交网络:%1").arg(QString::fromStdString(id)),
        Importance::Standard);
    label_log->showStatus(QString::fromStdString("log:" + id));
    workers_.run([id] {
        ztCtrlInfo.setCurNwid(id);
        if (const Outcome sent = ztCtrl(ReqJoin, id); !sent)
            LogError(sent.error());
    });
}

void MainWindow::tapServiceButton(const ServiceManager& services) {
    const std::optional<ServiceTap> tap = serviceTapFor(serviceState_);
    if (!tap)
        return;
    runHoldingWindow(
        this, workers_,
        [verb = tap->verb, services](std::stop_token stop) {
            (void)runCmd_ZtOne_Ctrl(verb, std::move(stop), services);
        },
        [this, show = tap->showControls] { setNetworkControlsVisible(show); });
}

}  // namespace vorna
