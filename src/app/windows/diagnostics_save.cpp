/*
 * Supplies the save dialog, the path it starts from, and the gathering and writing of the bundle.
 * The dialog's filter, the suggested name and the written archive all follow the platform's native
 * archive form, so they agree with each other.
 */
#include "app/windows/diagnostics_save.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtGlobal>

#include "core/bundle/support_bundle.h"
#include "core/layout/program_layout.h"
#include "platform/platform.h"

namespace vorna {

namespace {

QString extension() {
    return platform::nativeArchiveForm() == platform::ArchiveForm::Zip ? ".zip" : ".tar.gz";
}

}  // namespace

SavePathChooser defaultSavePathChooser() {
    return [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(
            parent, QCoreApplication::translate("InfoWindow", "保存诊断信息"), suggested,
            QCoreApplication::translate("InfoWindow", "诊断包 (%1)").arg("*" + extension()));
    };
}

QString suggestedBundlePath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may return an empty location or a folder that does not exist; the home folder stands in
    // for both.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString name =
        QString::fromStdString(supportBundleName(std::chrono::system_clock::now())) + extension();
    return QDir(folder).filePath(name);
}

Outcome saveDiagnostics(const std::string& path, const std::string& report, std::stop_token stop) {
    SupportBundleInputs inputs;
    inputs.report = report;
    // qVersion is the Qt library running now, QT_VERSION_STR the one compiled against; with a
    // shared Qt the two can differ.
    inputs.aboutLines = {std::string("Qt: ") + qVersion() + " (built with " + QT_VERSION_STR + ")",
                         "system: " + QSysInfo::prettyProductName().toStdString() + ", kernel " +
                             QSysInfo::kernelVersion().toStdString() + ", " +
                             QSysInfo::currentCpuArchitecture().toStdString()};
    inputs.logFile = logFilePathFor(programLayout());
    inputs.serviceHome = platform::serviceHomeDir();
    inputs.answers = currentServiceAnswers();
    inputs.secrets = bundleSecrets();
    inputs.stop = std::move(stop);
    // The path is UTF-8 whatever the system's own encoding of names.
    const std::u8string name(path.begin(), path.end());
    // The form comes from the platform, not from the ending of path, so a name typed with another
    // ending does not change the kind of archive.
    return writeSupportBundle(std::filesystem::path(name), platform::nativeArchiveForm(), inputs);
}

}  // namespace vorna
