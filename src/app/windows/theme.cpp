#include "app/windows/theme.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QImageReader>
#include <QPixmap>
#include <QResource>
#include <QStringList>

#include "core/log/logger.h"

// The font object lives in the static library; referencing its initialiser links it in.
static void initFontResource() {
    Q_INIT_RESOURCE(vorna_font);
}

namespace vorna {
namespace {

QString loadEmbeddedFont() {
    initFontResource();
    QResource resource(kEmbeddedFontPath);
    if (!resource.isValid() || resource.size() <= 0)
        return {};
    int id = -1;
    if (resource.compressionAlgorithm() == QResource::NoCompression) {
        // The bytes stay in the executable's read-only data: the font database gets a view of
        // them instead of a 16 MB copy on the heap.
        id = QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                    static_cast<qsizetype>(resource.size())));
    } else {
        id = QFontDatabase::addApplicationFontFromData(resource.uncompressedData());
    }
    if (id < 0)
        return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.front();
}

}  // namespace

QString embeddedFontFamily() {
    static const QString family = loadEmbeddedFont();
    return family;
}

Outcome myTheme(QApplication& app) {
    const QString family = embeddedFontFamily();
    if (family.isEmpty()) {
        LogError("myTheme()->Err:",
                 Error(std::string("cannot load the font ") + kEmbeddedFontPath));
        return fail(std::string("cannot load the font ") + kEmbeddedFontPath);
    }
    QFont font = app.font();
    font.setFamilies({family});
    // Without a class name this also drops the per-class fonts of the platform theme (menus,
    // message boxes, ...), so every widget draws with the embedded font.
    QApplication::setFont(font);
    for (const char* alias : {"monospace", "Monospace", "Sans Serif", "sans-serif"}) {
        QFont::insertSubstitution(alias, family);
    }
    return {};
}

QIcon appIcon() {
    // Decoded once a run (the window, the tray and its status icons all start from it), and
    // read as what it is: a reader left to guess the format asks every image plugin first.
    static QIcon* logo = nullptr;
    if (logo == nullptr) {
        QImageReader reader(QString::fromLatin1(kLogoPath), "png");
        logo = new QIcon(QPixmap::fromImage(reader.read()));
        // Let go of with the application object, while the platform its pixmap lives on is
        // still there.
        qAddPostRoutine([] {
            delete logo;
            logo = nullptr;
        });
    }
    return *logo;
}

}  // namespace vorna
