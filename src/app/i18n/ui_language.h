#pragma once
// The language of the program's own texts. The code holds them in Chinese (a few in English);
// the English translation is compiled into the executable. Log lines and console output never
// go through it: they read the same on every machine. The diagnostic report follows the UI's
// language with labels of its own (core/report).
#include <QString>
#include <QStringList>
#include <memory>

#include "base/error.h"
#include "core/report/reports.h"

class QTranslator;

namespace vorna {

enum class UiLanguage { Chinese, English };

// Forces a language whatever the system's: "zh" or "en".
inline constexpr const char* kLanguageVariable = "VORNA_LANG";

// forced (the variable's value) decides when it names Chinese or English ("zh", "zh_CN",
// "en-GB", any case); otherwise the system's first UI language does: Chinese for a "zh" one,
// English for every other.
UiLanguage chooseUiLanguage(const QString& forced, const QStringList& systemLanguages);

// The choice for this process, from the variable and the system's locale.
UiLanguage uiLanguageOfThisProcess();

// "zh" or "en".
const char* languageCode(UiLanguage language);

// What to install into the application for language: nothing for Chinese (the texts in the
// code), the embedded English translation otherwise.
Result<std::unique_ptr<QTranslator>> translatorFor(UiLanguage language);

// The language of the diagnostic report: English while the English translation is installed,
// Chinese otherwise. Any thread.
ReportLanguage reportLanguageOfUi();

// The report's snapshot of this moment (takeReportSnapshot), in the language of the UI.
ReportSnapshot takeUiReportSnapshot();

}  // namespace vorna
