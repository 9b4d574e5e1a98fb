#pragma once
// myTheme: Qt's default style and palette, with every text drawn in one embedded font whose
// Han characters are exactly twice as wide as its ASCII characters, so the padded columns of
// the lists and reports line up. Also the application icon.
#include <QIcon>
#include <QString>

#include "base/error.h"

class QApplication;

namespace vorna {

// Resource path of the embedded font and of the application icon.
inline constexpr char kEmbeddedFontPath[] = ":/fonts/vorna-mono.otf";
inline constexpr char kLogoPath[] = ":/logo.png";

// Registers the embedded font with the font database on first use and returns its family
// name; empty when it could not be loaded. GUI thread only.
QString embeddedFontFamily();

// Applies myTheme to the application: the embedded font becomes the application font (also
// standing in for "monospace"). Fails, leaving Qt's default font, when the font cannot be
// loaded. Call after constructing the QApplication and before creating windows.
Outcome myTheme(QApplication& app);

// The application icon "logo.png". GUI thread only.
QIcon appIcon();

}  // namespace vorna
