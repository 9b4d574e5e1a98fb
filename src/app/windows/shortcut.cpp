#include "app/windows/shortcut.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QWidget>
#include <memory>

#include "app/i18n/ui_language.h"
#include "app/windows/info_window.h"
#include "core/log/logger.h"
#include "core/report/reports.h"

namespace vorna {

QShortcut* ShortcutConf(QWidget* window, std::function<void()> handler) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), window);
    shortcut->setContext(Qt::WindowShortcut);
    // With window as the context object the connection ends when window is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [window, handler = std::move(handler)] {
                         // Qt fires a window shortcut even while a line edit has the focus;
                         // the network id entry keeps the combination, so nothing happens.
                         auto* entry = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                         // Comparing top-level windows lets a line edit focused in another window
                         // pass, and window itself may be a child widget.
                         if (entry != nullptr && entry->window() == window->window())
                             return;
                         if (handler)
                             handler();
                     });
    return shortcut;
}

std::string currentReport() {
    return diagnosticReport(takeUiReportSnapshot());
}

std::function<void()> infoShortcutHandler(InfoWindowSource source,
                                          std::function<std::string()> makeReport) {
    return [source = std::move(source), makeReport = std::move(makeReport)] {
        LogInfo("快捷键.Ctrl_Alt_I->kInfo");
        InfoWindow* info = source ? source() : nullptr;
        if (info == nullptr)
            return;
        // Hidden before makeReport runs, so the old report is not on screen meanwhile. makeReport
        // must hold a callable, since it is called without a check.
        info->hide();
        info->setReport(std::make_shared<const std::string>(makeReport()));
        info->show();
        info->raise();
        info->activateWindow();
    };
}

}  // namespace vorna
