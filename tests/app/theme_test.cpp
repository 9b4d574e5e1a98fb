#include "app/windows/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QRawFont>
#include <QResource>

namespace vorna {
namespace {

TEST(Theme, EmbeddedFontIsTheMonoCjkFaceStoredUncompressed) {
    QResource font(kEmbeddedFontPath);
    ASSERT_TRUE(font.isValid());
    EXPECT_GT(font.size(), 1'000'000);
    // Uncompressed, so it is loaded straight from the executable's data.
    EXPECT_EQ(font.compressionAlgorithm(), QResource::NoCompression);
    EXPECT_EQ(embeddedFontFamily(), "Noto Sans Mono CJK SC");
}

TEST(Theme, EveryAsciiCharacterIsOneColumnAndEveryHanCharacterTwo) {
    // At a pixel size equal to the font's units per em the advances are the design units.
    QResource resource(kEmbeddedFontPath);
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                    static_cast<qsizetype>(resource.size()));
    QRawFont raw(data, 1.0);
    ASSERT_TRUE(raw.isValid());
    raw.setPixelSize(raw.unitsPerEm());
    auto advance = [&raw](char32_t c) {
        const QString text = QString::fromUcs4(&c, 1);
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        return raw.advancesForGlyphIndexes(glyphs).front().x();
    };
    const qreal column = advance(U'a');
    ASSERT_GT(column, 0);
    for (char32_t c = 0x20; c < 0x7f; ++c) {
        EXPECT_EQ(advance(c), column) << "U+" << std::hex << static_cast<unsigned>(c);
    }
    int han = 0;
    for (char32_t c = 0x4e00; c <= 0x9fff; ++c) {
        if (!raw.supportsCharacter(c))
            continue;
        ++han;
        ASSERT_EQ(advance(c), 2 * column) << "U+" << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_GT(han, 20000);
}

TEST(Theme, HanIsExactlyTwiceAsWideAsAsciiInTheApplicationFont) {
    ASSERT_TRUE(myTheme(*qApp).has_value());
    const QFontMetricsF metrics(QApplication::font());
    const qreal ascii = metrics.horizontalAdvance("a");
    ASSERT_GT(ascii, 0);
    for (const char* han : {"中", "网", "络", "龍", "一", "已"}) {
        EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8(han)), 2 * ascii) << han;
    }
    // A name padded to 12 columns: 4 Han + 4 ASCII.
    EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8("已是最新ab12")), 12 * ascii);
    // Other sizes: FreeType scales advances in 1/64 px steps, which may cost a Han character
    // 1/64 px against two ASCII ones; never more.
    for (int pixelSize = 8; pixelSize <= 40; ++pixelSize) {
        QFont font(embeddedFontFamily());
        font.setPixelSize(pixelSize);
        const QFontMetricsF sized(font);
        EXPECT_NEAR(sized.horizontalAdvance(QString::fromUtf8("网")),
                    2 * sized.horizontalAdvance("a"), 1.0 / 32)
            << pixelSize << " px";
    }
}

TEST(Theme, MyThemeMakesTheEmbeddedFontEveryWidgetsFont) {
    ASSERT_TRUE(myTheme(*qApp).has_value());
    const QString family = embeddedFontFamily();
    EXPECT_EQ(QApplication::font().family(), family);
    QLabel label("检查升级");
    EXPECT_EQ(QFontInfo(label.font()).family(), family);
    QMenu menu;  // platform themes give menus a font of their own
    EXPECT_EQ(QFontInfo(menu.font()).family(), family);
    QFont monospace("monospace");
    EXPECT_EQ(QFontInfo(monospace).family(), family);
    QFont bold = label.font();
    bold.setBold(true);
    EXPECT_EQ(QFontInfo(bold).family(), family);
}

TEST(Theme, AppIconIsTheLogoWithAlpha) {
    QImage logo(kLogoPath);
    ASSERT_FALSE(logo.isNull());
    EXPECT_TRUE(logo.hasAlphaChannel());
    EXPECT_GE(logo.width(), 128);
    // Transparent corner, opaque drawing in the middle.
    EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(logo.pixel(logo.width() / 2, logo.height() / 2)), 255);
    EXPECT_FALSE(appIcon().isNull());
}

TEST(Theme, AppIconDrawsAsAnIconMadeFromTheLogoFile) {
    const QIcon fromFile(QString::fromLatin1(kLogoPath));
    const QIcon icon = appIcon();
    EXPECT_EQ(icon.availableSizes(), fromFile.availableSizes());
    for (const int side : {16, 22, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(side);
        EXPECT_EQ(icon.pixmap(side).toImage(), fromFile.pixmap(side).toImage());
    }
    // The same icon every time: decoded once.
    EXPECT_EQ(appIcon().cacheKey(), icon.cacheKey());
}

}  // namespace
}  // namespace vorna
