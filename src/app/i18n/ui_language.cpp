#include "app/i18n/ui_language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace vorna {
namespace {

// Where the build puts the compiled English translation among the resources.
constexpr const char* kEnglishTranslation = ":/i18n/vorna_en.qm";

// "zh", "zh_CN", "zh-Hant-TW" name Chinese; "zha" (Zhuang) does not.
bool namesLanguage(const QString& tag, QLatin1StringView code) {
    if (!tag.startsWith(code, Qt::CaseInsensitive))
        return false;
    return tag.size() == code.size() || tag[code.size()] == u'_' || tag[code.size()] == u'-';
}

}  // namespace

UiLanguage chooseUiLanguage(const QString& forced, const QStringList& systemLanguages) {
    const QString wanted = forced.trimmed();
    if (namesLanguage(wanted, QLatin1StringView("zh")))
        return UiLanguage::Chinese;
    if (namesLanguage(wanted, QLatin1StringView("en")))
        return UiLanguage::English;
    if (!systemLanguages.isEmpty() &&
        namesLanguage(systemLanguages.front(), QLatin1StringView("zh")))
        return UiLanguage::Chinese;
    return UiLanguage::English;
}

UiLanguage uiLanguageOfThisProcess() {
    return chooseUiLanguage(qEnvironmentVariable(kLanguageVariable),
                            QLocale::system().uiLanguages());
}

const char* languageCode(UiLanguage language) {
    return language == UiLanguage::Chinese ? "zh" : "en";
}

Result<std::unique_ptr<QTranslator>> translatorFor(UiLanguage language) {
    if (language == UiLanguage::Chinese)
        return std::unique_ptr<QTranslator>();
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString::fromLatin1(kEnglishTranslation)))
        return fail(std::string("cannot load the translation ") + kEnglishTranslation);
    return translator;
}

ReportLanguage reportLanguageOfUi() {
    // The translation says which language it is, as Qt's own translations give their layout
    // direction: the name of the language the texts are in.
    const QString language = QCoreApplication::translate(
        "UiLanguage", "中文", "the language the texts are in, as its English name");
    return language == QLatin1StringView("English") ? ReportLanguage::English
                                                    : ReportLanguage::Chinese;
}

ReportSnapshot takeUiReportSnapshot() {
    ReportSnapshot snapshot = takeReportSnapshot();
    snapshot.language = reportLanguageOfUi();
    return snapshot;
}

}  // namespace vorna
