// The windows in English: each text translated, every text fitting its widget and the windows
// keeping their Chinese sizes, and the service button acting on its state, not its words.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <memory>
#include <ostream>

#include "app/i18n/ui_language.h"
#include "app/tray/tray_menu.h"
#include "app/windows/access_line.h"
#include "app/windows/info_window.h"
#include "app/windows/notices.h"
#include "core/service/config_loading.h"
#include "core/service/context.h"
#include "core/settings/autostart.h"
#include "shell_fixture.h"

namespace vorna::test {
namespace {

// The one entry of the saved list; the connected network is kHome.
constexpr const char* kSaved = "9a00000000000001";

// The English translation, installed into the application for as long as it lives.
class English {
  public:
    // Make it before buildWindows(), as the tests do, so that the widgets get their texts in
    // English. If the translation cannot be loaded, or is null, the failure is recorded and the
    // test goes on untranslated, so its text checks fail as well.
    English() {
        auto loaded = translatorFor(UiLanguage::English);
        if (!loaded || !*loaded) {
            ADD_FAILURE() << "no English translation";
            return;
        }
        translator_ = std::move(*loaded);
        QCoreApplication::installTranslator(translator_.get());
    }

  private:
    // Qt does not take ownership of an installed translator, and destroying one removes it from
    // the application. That is what ends the English at the close of a scope.
    std::unique_ptr<QTranslator> translator_;
};

// One widget's text beside the text it should have; widget only names the case in a failure
// message.
struct TextCase {
    const char* widget;
    QString shown;
    QString expected;

    // GoogleTest finds this by argument lookup and prints the widget's name instead of the raw
    // bytes of the struct.
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.widget; }
};

// Uses EXPECT, so one wrong text does not hide the others. The shown texts were read when the list
// was built, not here.
void expectTexts(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.widget;
}

// The text needs no more room than the widget has.
void expectFits(QWidget* widget, const QString& what) {
    // sizeHint() is the room the widget asks for with its present text, width() what the layout
    // gave it. A larger hint would mean cut-off text.
    EXPECT_LE(widget->sizeHint().width(), widget->width()) << what.toStdString();
}

// The first notice not hidden, or null if there is none.
QWidget* visibleNotice(QWidget* window) {
    for (QWidget* notice : window->findChildren<QWidget*>(kNoticeObjectName)) {
        if (!notice->isHidden())
            return notice;
    }
    return nullptr;
}

// Shows a notice as the main window does and checks it ends inside the window.
void expectNoticeFits(QWidget* window, const QString& text) {
    // Earlier notices go first, so the one found below can only be the new one.
    for (QWidget* old : window->findChildren<QWidget*>(kNoticeObjectName))
        delete old;
    showPupWin(window, text, Importance::Error);
    QWidget* notice = visibleNotice(window);
    ASSERT_NE(notice, nullptr) << text.toStdString();
    // right() is the last column inside the notice, x + width - 1. In a window 280 wide the
    // columns run from 0 to 279, so 279 still fits and 280 does not.
    EXPECT_LE(notice->geometry().right(), window->width() - 1) << text.toStdString();
    delete notice;
}

// Each test chooses when to install the translation and build the windows, so SetUp only prepares
// the data. That lets one test build them in Chinese first and then in English.
class EnglishWindows : public ShellTest {
  protected:
    // A connected network and a saved one.
    void SetUp() override {
        ShellTest::SetUp();
        service_.answer("GET", "/network", 200,
                        networkListJson({networkJson(kHome, "home", true, true, true, true)}));
        // Has to be written before the load that follows, which reads the configuration files.
        writeSavedNetworks({{kSaved, "cafe"}});
        (void)ztLoadCfg();
        // Comes after the load, so that whatever the load set for reaching the service, the
        // windows talk to the fake one.
        pointAt(ztCtrlInfo, service_);
    }

    // Needs built windows and a refresh, which fills the list. The main window is disabled while
    // the tap's work runs, so it must be enabled again before a test goes on. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void openConnected() {
        button(connectedList(), 0)->click();
        ASSERT_TRUE(waitUntil([&] { return ctrl_->isVisible() && w_->isEnabled(); }));
    }
    void openSaved() {
        // No wait here: the control window is expected to be open as soon as the click returns.
        button(savedList(), 0)->click();
        ASSERT_TRUE(ctrl_->isVisible());
    }
};

TEST_F(EnglishWindows, MainWindowShowsItsEnglishTexts) {
    English english;
    buildWindows();
    // Read before any refresh, so the service button still shows its unknown state. The spaces
    // around its words are part of the text.
    expectTexts({
        {"window title", w_->windowTitle(), "VORNA v0.2.2"},
        {"Text_joinNetworkID", child<QLineEdit>(*w_, "Text_joinNetworkID")->placeholderText(),
         "Network ID"},
        {"btn_joinNetwork", child<QPushButton>(*w_, "btn_joinNetwork")->text(), "Join network"},
        {"oneServer_btn_status", child<QPushButton>(*w_, "oneServer_btn_status")->text(),
         " Server[unknown] "},
        {"accessLine_btn", child<AccessLine>(*w_, "accessLine")->button()->text(), "Get access"},
        {"label_log", child<StatusLine>(*w_, "label_log")->text(), "log:"},
    });
    // Set directly on the window, so no unreadable token file is needed to see this text.
    w_->setAccessProblem(AccessProblem::TokenUnreadable);
    EXPECT_EQ(w_->findChild<QLabel*>("accessLine_label")->text(),
              "Cannot read the service's access token");

    struct StateCase {
        const char* state;  // what the fake systemctl answers
        QString text;
    };
    // Besides the two plain states, "broken" is an answer the program does not know and "missing"
    // a service that runs without being managed by systemd.
    for (const StateCase& c : {StateCase{"active", "Service RUNNING, click to stop"},
                               StateCase{"inactive", "Service STOPPED, click to start"},
                               StateCase{"broken", "Server state unknown "},
                               StateCase{"missing", "Service RUNNING (unmanaged)"}}) {
        serviceManager_.setState(c.state);
        // The button follows the state only through a refresh, so each case needs its own.
        refreshOnce();
        EXPECT_EQ(child<QPushButton>(*w_, "oneServer_btn_status")->text(), c.text) << c.state;
    }
}

// The inner scope is the point: the same windows are built once with the translation and once
// after it is gone, which shows that the report follows the language in force.
TEST_F(EnglishWindows, TheInfoWindowsReportAndItsCopyAreInEnglish) {
    {
        English english;
        buildWindows();
        refreshOnce();
        InfoWindow& info = shell_->infoWindow();
        info.show();
        // The window was not yet shown during the first refresh, so a second one fills its report.
        refreshOnce();
        const QString report = info.report();
        EXPECT_TRUE(report.contains("Adapter : zt8056c2e2")) << report.toStdString();
        EXPECT_TRUE(report.contains("-------- Peer connections --------"));
        EXPECT_TRUE(report.contains("Online  : "));
        // A heading left in Chinese would show that part of the report bypasses the translation.
        EXPECT_FALSE(report.contains("网卡名称"));
        info.copyReport();
        // The copy must equal the report read before it, so copying neither rebuilds the text in
        // another language nor changes it.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), report);
        info.hide();
    }
    // Back in Chinese: the program's own report.
    buildWindows();
    // Asked for again, because the windows have just been rebuilt and the earlier reference
    // belongs to the previous ones.
    InfoWindow& info = shell_->infoWindow();
    info.show();
    refreshOnce();
    EXPECT_TRUE(info.report().contains("网卡名称: zt8056c2e2")) << info.report().toStdString();
    EXPECT_TRUE(info.report().contains("-------- 节点连接信息 --------"));
}

// Goes through both faces of the one control window, first for the connected network and then for
// the saved one. The tab before each colon is part of the label's text and lines the values up.
TEST_F(EnglishWindows, ControlWindowShowsItsEnglishTexts) {
    English english;
    buildWindows();
    refreshOnce();
    openConnected();
    expectTexts({
        {"networkWS_Label_Network", child<QLabel>(*ctrl_, "networkWS_Label_Network")->text(),
         QString("Network\t: ") + kHome},
        {"networkWS_Label_Ethernet", child<QLabel>(*ctrl_, "networkWS_Label_Ethernet")->text(),
         "Device\t: zt8056c2e2"},
        {"networkWS_Label_Device", child<QLabel>(*ctrl_, "networkWS_Label_Device")->text(),
         "MAC\t: 02:04:60:8f:6b:b5"},
        {"networkWS_Label_Type", child<QLabel>(*ctrl_, "networkWS_Label_Type")->text(),
         "Type\t: PRIVATE"},
        {"networkWS_Label_Status", child<QLabel>(*ctrl_, "networkWS_Label_Status")->text(),
         "Status\t: OK"},
        {"check_Allow_Managed", child<QCheckBox>(*ctrl_, "check_Allow_Managed")->text(),
         "Allow Managed Addresses"},
        {"check_Allow_Global_IPs", child<QCheckBox>(*ctrl_, "check_Allow_Global_IPs")->text(),
         "Allow Assignment of Global IPs"},
        {"check_Allow_Default_Router",
         child<QCheckBox>(*ctrl_, "check_Allow_Default_Router")->text(),
         "Allow Default Router Override"},
        {"check_Allow_DNS_Config", child<QCheckBox>(*ctrl_, "check_Allow_DNS_Config")->text(),
         "Allow DNS Configuration"},
        {"networkWS_btn_Disconnect", child<QPushButton>(*ctrl_, "networkWS_btn_Disconnect")->text(),
         "Leave"},
    });
    // Without this, openSaved() would find the window visible from before and pass even if its
    // click did nothing.
    ctrl_->hide();
    openSaved();
    expectTexts({
        {"networkWS_Label_Network", child<QLabel>(*ctrl_, "networkWS_Label_Network")->text(),
         QString("Network\t: ") + kSaved},
        {"networkWS_btn_ReConnect", child<QPushButton>(*ctrl_, "networkWS_btn_ReConnect")->text(),
         " Join "},
        {"networkWS_btn_Forget", child<QPushButton>(*ctrl_, "networkWS_btn_Forget")->text(),
         " Forget "},
    });
}

// Builds the menu from its parts without the shell, adding the two optional entries in the order
// expected below.
TEST_F(EnglishWindows, TrayMenuShowsItsEnglishEntries) {
    English english;
    QWidget window;
    InfoWindow info(InfoWindow::Maintenance{});
    // Declared after the window and the info window it refers to, so it is destroyed before them.
    std::unique_ptr<QMenu> menu(makeTrayMenu(&window, infoWindowSource(&info)));
    addNotificationsItem(menu.get(), true, [](bool) {});
    TempDir temp;
    // The entry file lies in a temporary folder, so the real autostart settings of whoever runs
    // the test are left alone.
    addAutostartItem(menu.get(), desktopEntryAutostart(temp.path() / "autostart" / "vorna.desktop"),
                     "/usr/bin/vorna");
    QStringList entries;
    // Separators have no text and become "-". Joined into one string, the entries are checked for
    // words, order and count at once.
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(entries.join('|'), "Show|Hide|More|Notifications|Start at login|-|Quit");
}

// The windows keep their sizes in English, and no English text needs more room than its
// widget has there.
TEST_F(EnglishWindows, EnglishFitsTheWindowsChineseSizes) {
    // The first round runs in Chinese and only measures: the sizes are copied before the windows
    // are rebuilt in English and serve as the yardstick below.
    buildWindows();
    refreshOnce();
    openConnected();
    const QSize chineseConnected = ctrl_->size();
    ctrl_->hide();
    openSaved();
    const QSize chineseSaved = ctrl_->size();
    ctrl_->hide();

    English english;
    buildWindows();
    refreshOnce();
    EXPECT_EQ(w_->size(), QSize(280, 320));
    auto* joinButton = child<QPushButton>(*w_, "btn_joinNetwork");
    expectFits(joinButton, joinButton->text());
    auto* serviceButton = child<QPushButton>(*w_, "oneServer_btn_status");
    // The button's words change with the state, so each text is measured after its own refresh.
    for (const char* state : {"active", "inactive", "missing"}) {
        serviceManager_.setState(state);
        refreshOnce();
        expectFits(serviceButton, serviceButton->text());
    }
    w_->setAccessProblem(AccessProblem::TokenRefused);
    // Showing the access line changes the layout, and Qt does that through posted events. They
    // must run before the button's width means anything.
    QCoreApplication::processEvents();
    QPushButton* accessButton = child<AccessLine>(*w_, "accessLine")->button();
    expectFits(accessButton, accessButton->text());

    // The Chinese words are the keys of the translation, so with English installed these calls
    // give the English notices. The id has its full 16 digits and the last notice names five
    // files, to measure them at a realistic length.
    for (const QString& notice :
         {QCoreApplication::translate("MainWindow", "错误:确认网络id格式!!!"),
          QCoreApplication::translate("MainWindow", "已提交网络:%1").arg("0123456789abcdef"),
          QCoreApplication::translate("MainWindow", "已获取访问令牌"),
          QCoreApplication::translate("MainWindow", "授权已取消"),
          configLoadNotice(ConfigLoadResult{{},
                                            {"saved_networks.json", "identity.public", "local.conf",
                                             "zerotier-one.port", "authtoken.secret"},
                                            {}})}) {
        expectNoticeFits(w_.get(), notice);
    }
    // A separate window without the shell is enough here, as only its width matters to the
    // notices.
    InfoWindow info(InfoWindow::Maintenance{});
    info.show();
    for (const QString& notice :
         {QCoreApplication::translate("InfoWindow", "已是最新版."),
          QCoreApplication::translate("InfoWindow", "planet未更新: 已取消授权.\n已是最新版.")}) {
        expectNoticeFits(&info, notice);
    }

    openConnected();
    EXPECT_EQ(ctrl_->size(), chineseConnected);
    // Both faces share this window, so widgets of the face not shown are skipped: the layout gives
    // hidden ones no meaningful width.
    for (QWidget* widget : ctrl_->findChildren<QWidget*>()) {
        if (auto* box = qobject_cast<QCheckBox*>(widget); box && box->isVisible())
            expectFits(box, box->text());
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->isVisible())
            expectFits(label, label->text());
    }
    // Hidden again so that openSaved() proves its own click opened the window.
    ctrl_->hide();
    openSaved();
    EXPECT_EQ(ctrl_->size(), chineseSaved);
    for (QPushButton* button : {child<QPushButton>(*ctrl_, "networkWS_btn_ReConnect"),
                                child<QPushButton>(*ctrl_, "networkWS_btn_Forget")})
        expectFits(button, button->text());
}

// The tap decides by the state the button shows: in English it still stops and starts.
TEST_F(EnglishWindows, ServiceButtonStopsAndStartsTheServiceInEnglish) {
    English english;
    buildWindows();
    refreshOnce();
    auto* serviceButton = child<QPushButton>(*w_, "oneServer_btn_status");
    auto* joinId = child<QLineEdit>(*w_, "Text_joinNetworkID");
    // The tap acts on the state shown, so the running state must have arrived before the first
    // click.
    ASSERT_EQ(serviceButton->text(), "Service RUNNING, click to stop");
    QTest::mouseClick(serviceButton, Qt::LeftButton);
    // The join field is hidden while the service is stopped, and the window is enabled again once
    // the work has ended. Waiting for both keeps the next click from landing on a disabled window.
    ASSERT_TRUE(waitUntil([&] { return joinId->isHidden() && w_->isEnabled(); }));
    refreshOnce();
    ASSERT_EQ(serviceButton->text(), "Service STOPPED, click to start");
    QTest::mouseClick(serviceButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !joinId->isHidden() && w_->isEnabled(); }));
    // Exactly one stop and then one start reached the service manager. A choice made by comparing
    // Chinese words could not give this with the English texts.
    EXPECT_EQ(serviceManager_.controls(), (std::vector<std::string>{"stop", "start"}));
}

// The start-up notice names the failed files in either language; in Chinese it is the logged
// message itself.
TEST_F(EnglishWindows, ConfigNoticeNamesTheFailedFilesInEitherLanguage) {
    // Nothing has made this folder, so each file the load looks for there is missing.
    env_.set("VORNA_SERVICE_HOME", (temp_.path() / "empty-service").string());
    const ConfigLoadResult failed = ztLoadCfg();
    ASSERT_TRUE(failed.error.has_value());
    // No translation is installed yet, so the notice must be the logged message character for
    // character.
    EXPECT_EQ(configLoadNotice(failed).toStdString(), failed.message);

    English english;
    // Built from the same result as before, without loading again: the language is chosen when the
    // notice is made, not when the load fails.
    const QString notice = configLoadNotice(failed);
    EXPECT_TRUE(notice.startsWith("Error, cannot load:\n\n")) << notice.toStdString();
    for (const char* file :
         {"identity.public", "local.conf", "zerotier-one.port", "authtoken.secret"}) {
        // Each name stands on a line of its own, such as "E:local.conf" followed by a line end, so
        // a name merely mentioned elsewhere does not count.
        EXPECT_TRUE(notice.contains(QString("E:") + file + "\r\n")) << file;
    }
    EXPECT_TRUE(notice.endsWith("Is ZeroTier One installed?!\r\n")) << notice.toStdString();
}

}  // namespace
}  // namespace vorna::test
