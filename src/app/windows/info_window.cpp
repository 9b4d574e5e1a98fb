#include "app/windows/info_window.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>
#include <utility>

#include "app/windows/keyboard.h"
#include "app/windows/notices.h"
#include "app/windows/report_view.h"
#include "core/log/logger.h"
#include "core/maintenance/app_restart.h"
#include "core/maintenance/planet.h"
#include "core/report/reports.h"

namespace vorna {
namespace {

constexpr int kRestartDelaySeconds = 3;
constexpr int kNoticeSeconds = 3;
constexpr int kNoticeLeft = 360;  // where showPupWinIfo puts a notice's left edge

// Two overlapping sheets, the usual copy symbol, for desktops without an icon theme.
QIcon drawnCopyIcon(const QColor& ink) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(4, 4, 17, 20), 3, 3);
    painter.setBrush(QColor(Qt::transparent));
    painter.drawRoundedRect(QRectF(11, 9, 17, 20), 3, 3);
    return QIcon(pixmap);
}

}  // namespace

InfoWindowSource infoWindowSource(InfoWindow* info) {
    return [info = QPointer<InfoWindow>(info)] { return info.data(); };
}

InfoWindow::Maintenance InfoWindow::defaultMaintenance() {
    const QStringList arguments = QCoreApplication::arguments();
    const std::string startName =
        arguments.isEmpty() ? std::string() : arguments.front().toStdString();
    return {
        [](std::stop_token stop) {
            return chkPlanetWith(PlanetCheckSetup{.stop = std::move(stop)});
        },
        [startName](std::stop_token stop) { return checkUpdateApp(startName, std::move(stop)); },
        [](const std::string& path, int seconds, std::stop_token stop) {
            appRestart(path, seconds, std::move(stop));
        },
    };
}

InfoWindow::InfoWindow(Maintenance maintenance, QWidget* parent)
    : QWidget(parent), maintenance_(std::move(maintenance)) {
    setWindowTitle(QCoreApplication::translate("InfoWindow", "Info"));
    resize(720, 640);
    announceAsWindow(this);

    checkUpdateButton_ =
        new QPushButton(QIcon::fromTheme("go-down", style()->standardIcon(QStyle::SP_ArrowDown)),
                        QCoreApplication::translate("InfoWindow", "检查升级"));
    checkUpdateButton_->setObjectName("checkUpdateButton");
    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    progress_->setRange(0, 0);  // indeterminate
    progress_->setTextVisible(false);
    progress_->hide();
    copyButton_ = new QPushButton(
        QIcon::fromTheme("edit-copy", drawnCopyIcon(palette().color(QPalette::ButtonText))),
        QCoreApplication::translate("InfoWindow", "复制"));
    copyButton_->setObjectName("copyButton");

    saveDiagnosticsButton_ = new QPushButton(
        QIcon::fromTheme("document-save", style()->standardIcon(QStyle::SP_DialogSaveButton)),
        QCoreApplication::translate("InfoWindow", "保存诊断信息"));
    saveDiagnosticsButton_->setObjectName("saveDiagnosticsButton");

    auto* top = new QHBoxLayout;
    top->addWidget(checkUpdateButton_);
    top->addWidget(progress_);
    top->addStretch(1);
    top->addWidget(saveDiagnosticsButton_);
    top->addWidget(copyButton_);

    reportView_ = new ReportView("null");
    reportView_->setObjectName("reportView");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(reportView_, 1);

    connect(checkUpdateButton_, &QPushButton::clicked, this, &InfoWindow::checkUpdate);
    connect(copyButton_, &QPushButton::clicked, this, &InfoWindow::copyReport);
    connect(saveDiagnosticsButton_, &QPushButton::clicked, this,
            &InfoWindow::saveDiagnosticsBundle);
    pressOnEnterInside(this);
    closeOnEscape(this);
    reportView_->setAccessibleName(QCoreApplication::translate("InfoWindow", "诊断报告"));
    // A click on "检查升级" leaves the focus where it was, so a Space typed afterwards does not
    // start a second check; Tab still reaches the button.
    checkUpdateButton_->setFocusPolicy(Qt::TabFocus);
    // The report takes the keys first: a stray Space or Enter scrolls it instead of starting an
    // update and a restart.
    setTabOrder(reportView_, checkUpdateButton_);
    setTabOrder(checkUpdateButton_, saveDiagnosticsButton_);
    setTabOrder(saveDiagnosticsButton_, copyButton_);
}

void InfoWindow::setReport(std::shared_ptr<const std::string> report) {
    if (!isVisible())
        reportGivenWhileClosed_ = true;
    reportView_->setReport(std::move(report));
}

void InfoWindow::setReport(const QString& report) {
    setReport(std::make_shared<const std::string>(report.toStdString()));
}

void InfoWindow::showCycleReport(std::shared_ptr<const std::string> report) {
    if (isVisible())
        reportView_->setReport(std::move(report));
}

void InfoWindow::setReportFeed(ReportFeed* feed) {
    feed_ = feed;
    if (feed_ != nullptr && isVisible())
        feed_->watched = true;
}

QString InfoWindow::report() const {
    return reportView_->report();
}

void InfoWindow::setVisible(bool visible) {
    const bool opening = visible && !isVisible();
    const bool closing = !visible && isVisible();
    if (opening) {
        if (feed_ != nullptr) {
            // Filled before the window is first painted. A report given while it was closed
            // (the shortcut's, made this moment) is newer than the latest cycle's.
            feed_->watched = true;
            const std::shared_ptr<const ReportSnapshot> latest = feed_->snapshot.newest();
            if (latest && !reportGivenWhileClosed_)
                reportView_->setReport(
                    std::make_shared<const std::string>(diagnosticReport(*latest)));
        }
        reportGivenWhileClosed_ = false;
        reportView_->setFocus();
    }
    // Centred on the screen the first time; afterwards Qt keeps the place it was left at.
    if (visible && !placed_ && isWindow()) {
        placed_ = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            move(available.center() - rect().center());
        }
    }
    QWidget::setVisible(visible);
    if (closing && feed_ != nullptr)
        feed_->watched = false;
}

void InfoWindow::checkUpdate() {
    progress_->show();
    ++runningChecks_;
    workers_.run(
        [this, maintenance = maintenance_](std::stop_token stop) {
            const bool planetRefused =
                maintenance.chkPlanet && maintenance.chkPlanet(stop) == PlanetCheckEnd::Refused;
            // A check cut short by the quit does not go on to the next step.
            const UpdateCheckResult result = maintenance.checkUpdateApp && !stop.stop_requested()
                                                 ? maintenance.checkUpdateApp(stop)
                                                 : UpdateCheckResult{};
            if (result.updated) {
                // The bar keeps spinning until the process ends, also when the restart fails.
                showPupWinIfo(this, QCoreApplication::translate("InfoWindow", "已更新,3s后重启!!!"),
                              Importance::Standard, kNoticeSeconds);
                if (maintenance.appRestart)
                    maintenance.appRestart(result.path, kRestartDelaySeconds, stop);
            }
            return std::tuple{result.updated, planetRefused, result.failure};
        },
        this,
        [this](std::tuple<bool, bool, std::optional<Error>> end) {
            const auto& [updated, planetRefused, failure] = end;
            if (!updated)
                checkFinishedWithoutUpdate(planetRefused, failure);
        });
}

void InfoWindow::checkFinishedWithoutUpdate(bool planetRefused,
                                            const std::optional<Error>& failure) {
    // One notice with every line: two at the same place would cover each other.
    QStringList lines;
    if (planetRefused)
        lines << QCoreApplication::translate("InfoWindow", "planet未更新: 已取消授权.");
    QString outcome;
    if (failure) {
        outcome = QCoreApplication::translate("InfoWindow", "检查升级失败: %1")
                      .arg(QString::fromStdString(failure->text));
        // The notice starts in the middle of the window and does not wrap: the line is cut to
        // what fits there; the whole of it stays in the button's tool tip (and the log).
        QFont bold = font();
        bold.setBold(true);
        const int room = std::max(120, width() - kNoticeLeft - 24);
        lines << QFontMetrics(bold).elidedText(outcome, Qt::ElideRight, room);
    } else {
        outcome = QCoreApplication::translate("InfoWindow", "已是最新版.");
        lines << outcome;
    }
    const bool bad = planetRefused || failure;
    showPupWinIfo(this, lines.join('\n'), bad ? Importance::Error : Importance::Standard,
                  kNoticeSeconds);
    // The notice goes after a few seconds; what the last check found stays here.
    checkUpdateButton_->setToolTip(outcome);
    // With a second check still running the bar stays until that one ends too.
    if (--runningChecks_ == 0)
        progress_->hide();
}

void InfoWindow::copyReport() {
    const QString text = reportView_->report();
    QGuiApplication::clipboard()->setText(text);
    LogError(text.toStdString());
    showPupWinIfo(this, QCoreApplication::translate("InfoWindow", "已复制"), Importance::Standard,
                  kNoticeSeconds);
}

void InfoWindow::setSavePathChooser(SavePathChooser chooser) {
    chooseSavePath_ = std::move(chooser);
}

void InfoWindow::saveDiagnosticsBundle() {
    const QString path = chooseSavePath_ ? chooseSavePath_(this, suggestedBundlePath()) : QString();
    if (path.isEmpty())
        return;  // cancelled
    // The report as shown at the moment of the tap.
    const std::string report = reportView_->report().toStdString();
    const std::string target = path.toStdString();
    LogInfo("infoWS.saveDiagnostics() " + target);
    saveDiagnosticsButton_->setEnabled(false);
    ++runningSaves_;
    workers_.run(
        [target, report] { return saveDiagnostics(target, report); }, this,
        [this, path](const Outcome& saved) {
            if (--runningSaves_ == 0)
                saveDiagnosticsButton_->setEnabled(true);
            if (saved) {
                showPupWinIfo(
                    this, QCoreApplication::translate("InfoWindow", "诊断信息已保存: %1").arg(path),
                    Importance::Standard, kNoticeSeconds);
                return;
            }
            LogError("infoWS.saveDiagnostics()->Err:", saved.error());
            showPupWinIfo(this,
                          QCoreApplication::translate("InfoWindow", "保存诊断信息失败: %1")
                              .arg(QString::fromStdString(saved.error().text)),
                          Importance::Error, kNoticeSeconds);
        });
}

}  // namespace vorna
