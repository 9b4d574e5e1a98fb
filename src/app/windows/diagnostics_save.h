#pragma once
// "保存诊断信息" of the info window: the support bundle (core/bundle/support_bundle.h) of the
// report as the window shows it, written to a file the user picks in a save dialog.
#include <QString>
#include <functional>
#include <stop_token>
#include <string>

#include "base/error.h"

class QWidget;

namespace vorna {

// Asks where to save, offering suggested; an empty text when the user cancels.
using SavePathChooser = std::function<QString(QWidget* parent, const QString& suggested)>;

// The save dialog of the system's style, in the user's documents folder.
SavePathChooser defaultSavePathChooser();

// "<documents>/vorna-diagnostics-20240303-130355.tar.gz" (.zip where that is what the system
// opens).
QString suggestedBundlePath();

// Gathers everything and writes the bundle to path: asks the service for its answers, so it
// runs off the GUI thread. report is the text of the info window; stop ends it on the way.
Outcome saveDiagnostics(const std::string& path, const std::string& report,
                        std::stop_token stop = {});

}  // namespace vorna
