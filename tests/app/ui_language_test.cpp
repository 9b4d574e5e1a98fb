// The choice of language, the embedded English translation and the committed translation file.
#include "app/i18n/ui_language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <map>
#include <ostream>
#include <set>
#include <utility>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna::test {
namespace {

// One row of the table below: what goes into the choice and the language that must come out.
struct ChoiceCase {
    const char* name;
    // An empty text stands for no forced language, which leaves the choice to the system's list.
    const char* forced;  // VORNA_LANG
    QStringList system;  // the system's UI languages, most wanted first
    UiLanguage expected;

    // gtest finds this by its signature and prints the case's name in place of the struct's raw
    // bytes.
    friend void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }
};

class UiLanguageChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(UiLanguageChoice, FollowsTheVariableThenTheSystemsFirstLanguage) {
    EXPECT_EQ(chooseUiLanguage(GetParam().forced, GetParam().system), GetParam().expected);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. Only the first system language decides: {"de-DE", "zh-CN"} gives English. A
// forced value counts by its language part, whatever its case, region or surrounding blanks, so
// "EN_gb" is English.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiLanguageChoice,
    testing::Values(
        ChoiceCase{"SimplifiedChinese", "", {"zh-CN", "zh-Hans-CN", "zh"}, UiLanguage::Chinese},
        ChoiceCase{"TraditionalChinese", "", {"zh-Hant-TW"}, UiLanguage::Chinese},
        ChoiceCase{"AmericanEnglish", "", {"en-US", "en"}, UiLanguage::English},
        ChoiceCase{"German", "", {"de-DE", "de"}, UiLanguage::English},
        ChoiceCase{"ChineseOnlyAsSecondChoice", "", {"de-DE", "zh-CN"}, UiLanguage::English},
        ChoiceCase{"ZhuangIsNotChinese", "", {"za-CN", "zha"}, UiLanguage::English},
        ChoiceCase{"CLocale", "", {"C"}, UiLanguage::English},
        ChoiceCase{"NoSystemLanguage", "", {}, UiLanguage::English},
        ChoiceCase{"ForcedEnglishOnAChineseSystem", "en", {"zh-CN"}, UiLanguage::English},
        ChoiceCase{"ForcedChineseOnAnEnglishSystem", "zh", {"en-US"}, UiLanguage::Chinese},
        ChoiceCase{"ForcedWithRegionAndCase", "EN_gb", {"zh-CN"}, UiLanguage::English},
        ChoiceCase{"ForcedAsALocaleName", "zh_CN.UTF-8", {"en-US"}, UiLanguage::Chinese},
        ChoiceCase{"ForcedWithBlanks", " zh ", {"en-US"}, UiLanguage::Chinese},
        ChoiceCase{
            "UnknownForcedLanguageLeavesItToTheSystem", "fr", {"zh-CN"}, UiLanguage::Chinese},
        ChoiceCase{"EmptyForcedLanguageLeavesItToTheSystem", "", {"en-US"}, UiLanguage::English}),
    [](const auto& info) { return info.param.name; });

// The variable is set twice in one process and the answer must follow, so the language can't be
// remembered from the first call.
TEST(UiLanguage, VariableForcesEitherLanguageWhateverTheSystemsLocale) {
    ScopedEnv env;
    env.set(kLanguageVariable, "en");
    EXPECT_EQ(uiLanguageOfThisProcess(), UiLanguage::English);
    env.set(kLanguageVariable, "zh");
    EXPECT_EQ(uiLanguageOfThisProcess(), UiLanguage::Chinese);
    EXPECT_STREQ(languageCode(UiLanguage::Chinese), "zh");
    EXPECT_STREQ(languageCode(UiLanguage::English), "en");
}

TEST(UiLanguage, EnglishTranslationIsEmbeddedAndChineseNeedsNone) {
    auto chinese = translatorFor(UiLanguage::Chinese);
    ASSERT_TRUE(chinese.has_value());
    // A null translator inside a successful result means that none is needed, since the texts in
    // the code are Chinese already. A failure would be a result without a value.
    EXPECT_EQ(chinese->get(), nullptr);

    auto english = translatorFor(UiLanguage::English);
    ASSERT_TRUE(english.has_value()) << english.error().text;
    ASSERT_NE(english->get(), nullptr);
    // With no translator installed, translate() returns the source text. Checking this first shows
    // that the English below comes from the translator.
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "加入网络"), "加入网络");
    QCoreApplication::installTranslator(english->get());
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "加入网络"), "Join network");
    // The translation has to keep %1, which arg() fills in only after the lookup.
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "已提交网络:%1").arg("0123456789abcdef"),
              "Joining:0123456789abcdef");
    english->reset();  // a deleted translator takes itself out of the application
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "加入网络"), "加入网络");
}

// One entry of a translation file.
struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete" or empty
};

// Reads the entries in file order. A file that can't be opened is recorded as a test failure and
// gives an empty list; one with broken XML gives the entries before the error.
std::vector<Message> readTranslationFile(const QString& path) {
    std::vector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // A context's name comes before its messages and holds for all of them until the next
        // name.
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            // Starts from empty fields, so nothing of the previous entry carries over.
            message = Message{context, {}, {}, {}};
        } else if (xml.name() == u"source") {
            message.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // The attribute must be read first: readElementText() moves the reader on to the end
            // tag, which has no attributes.
            message.type = xml.attributes().value("type").toString();
            message.translation = xml.readElementText();
            // The translation closes an entry, so the source has to come before it in the file.
            messages.push_back(message);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// A multiset, because order is free in a translation but number isn't: "%1 of %2" matches "%2:
// %1", while "%1 %1" doesn't match "%1".
std::multiset<QString> placeholders(const QString& text) {
    std::multiset<QString> found;
    static const QRegularExpression placeholder("%[0-9]+");
    for (const auto& match : placeholder.globalMatch(text))
        found.insert(match.captured());
    return found;
}

// Looks for Chinese characters, and also for CJK and full-width punctuation, such as the comma
// U+FF0C, which is easily left behind in an English text.
bool hasHan(const QString& text) {
    for (QChar c : text) {
        if ((c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) ||
            (c.unicode() >= 0x3000 && c.unicode() <= 0x303F) ||
            (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF))
            return true;
    }
    return false;
}

// The checks in the loop are EXPECTs, so one run reports every faulty entry, each with its context
// and source from the trace.
TEST(TranslationFile, EveryTextHasAFinishedEnglishTranslationWithItsPlaceholders) {
    const std::vector<Message> messages = readTranslationFile(VORNA_TS_FILE);
    ASSERT_FALSE(messages.empty());
    for (const Message& m : messages) {
        SCOPED_TRACE(m.context.toStdString() + " / " + m.source.toStdString());
        EXPECT_TRUE(m.type.isEmpty()) << "type=\"" << m.type.toStdString() << "\"";
        EXPECT_FALSE(m.translation.trimmed().isEmpty());
        EXPECT_FALSE(hasHan(m.translation)) << m.translation.toStdString();
        EXPECT_EQ(placeholders(m.translation), placeholders(m.source))
            << m.translation.toStdString();
    }
}

// lupdate over the program's sources finds exactly the texts of the committed file: a text
// added to the code without a translation, or one changed or gone, fails here (the target
// update_translations brings the file up to date).
TEST(TranslationFile, HoldsExactlyTheTextsOfTheCode) {
    TempDir temp;
    // lupdate merges into a file that exists, so the scan goes to a new one and not to the
    // committed file.
    const QString scanned = QString::fromStdString((temp.path() / "scanned.ts").string());
    QProcess lupdate;
    lupdate.start(VORNA_LUPDATE, {"-silent", "-locations", "none", "-no-obsolete",
                                  VORNA_APP_SOURCE_DIR, "-ts", scanned});
    // Also false when lupdate couldn't be started. The two minutes replace Qt's default of 30
    // seconds.
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    using Key = std::pair<QString, QString>;
    // The context belongs to the key: the same text in two classes needs two translations.
    std::set<Key> inCode;
    for (const Message& m : readTranslationFile(scanned))
        inCode.insert({m.context, m.source});
    std::set<Key> inFile;
    for (const Message& m : readTranslationFile(VORNA_TS_FILE))
        inFile.insert({m.context, m.source});
    // With nothing scanned, the first loop below would check nothing and the second would call
    // every committed text gone.
    ASSERT_FALSE(inCode.empty());
    for (const Key& key : inCode) {
        EXPECT_TRUE(inFile.contains(key))
            << "untranslated: " << key.first.toStdString() << " / " << key.second.toStdString();
    }
    for (const Key& key : inFile) {
        EXPECT_TRUE(inCode.contains(key)) << "no longer in the code: " << key.first.toStdString()
                                          << " / " << key.second.toStdString();
    }
}

}  // namespace
}  // namespace vorna::test
